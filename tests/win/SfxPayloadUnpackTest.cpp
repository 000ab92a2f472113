// The package stub's Windows side of the payload: which names it accepts
// before writing anything, how many threads decode and in which order they
// take the chunks, and a name that comes twice in another case refused as a
// damaged payload.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sfx/PayloadUnpack.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidePath.h"

namespace {

PayloadIndex IndexOf(const std::vector<std::string>& names) {
  PayloadIndex index;
  index.m_chunkSize = 1;
  for (const std::string& name : names) {
    PayloadEntry entry;
    entry.m_name.assign(name.begin(), name.end());
    index.m_entries.push_back(entry);
  }
  return index;
}

TEST(SfxPayloadUnpackTest, NamesAreJudgedBeforeAnythingIsWritten) {
  struct Case {
    const char* m_pszWhat;
    std::vector<std::string> m_names;
    bool m_bAccepted;
  };
  const Case cases[] = {
      {"setup.exe and a subfolder", {"setup.exe", "Sub/one.txt"}, true},
      {"setup.exe in another case", {"SETUP.EXE"}, true},
      {"UTF-8 beyond ASCII", {"setup.exe", "Gr\xc3\xbc\xc3\x9f" "e.txt"}, true},
      {"no setup.exe", {"Sub\\setup.exe"}, false},
      {"a name leading outside", {"setup.exe", "..\\evil.txt"}, false},
      {"a drive", {"setup.exe", "C:evil.txt"}, false},
      {"a device", {"setup.exe", "nul.txt"}, false},
      {"invalid UTF-8", {"setup.exe", "bad\xc3(.txt"}, false},
  };
  for (const Case& c : cases) {
    std::vector<WideText> names;
    EXPECT_EQ(c.m_bAccepted, JudgeEntryNames(IndexOf(c.m_names), &names)) << c.m_pszWhat;
    if (c.m_bAccepted && c.m_names.size() == 2 && c.m_names[1] == "Sub/one.txt")
      EXPECT_EQ(std::wstring(L"Sub\\one.txt"), std::wstring(names[1].c_str())) << "the separator Windows uses";
  }
}

TEST(SfxPayloadUnpackTest, ThreadsOnePerProcessorWithinTheChunksAndTheMemoryBudget) {
  struct Case {
    DWORD m_processors;
    size_t m_chunks;
    std::uint32_t m_chunkSize;
    DWORD m_threads;
  };
  const std::uint32_t mib = 1u << 20;
  const Case cases[] = {
      {16, 9, 8 * mib, 4},    // the budget: 32 MiB of 8 MiB chunks
      {2, 9, 8 * mib, 2},     // the processors
      {16, 3, 8 * mib, 3},    // the chunks
      {16, 9, 1 * mib, 9},
      {8, 2, 64 * mib, 1},    // a chunk above the budget still decodes, alone
      {8, 0, 8 * mib, 1},     // only empty files: one thread that finds nothing to do
  };
  for (const Case& c : cases) {
    PayloadIndex index;
    index.m_chunkSize = c.m_chunkSize;
    index.m_chunks.resize(c.m_chunks);
    EXPECT_EQ(c.m_threads, UnpackThreadCount(index, c.m_processors))
        << c.m_processors << " processors, " << c.m_chunks << " chunks of " << c.m_chunkSize;
  }
}

TEST(SfxPayloadUnpackTest, ChunksAreTakenLargestPackedFirstInTheirOrderOtherwise) {
  struct Case {
    const char* m_pszWhat;
    std::vector<std::uint64_t> m_packed;
    std::vector<std::uint64_t> m_order;  // the chunks by their place in the stream
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one", {7}, {0}},
      {"in order already", {9, 5, 1}, {0, 1, 2}},
      {"the last largest", {2, 3, 8}, {2, 1, 0}},
      {"equal sizes keep their order", {3, 9, 1, 9, 5}, {1, 3, 4, 0, 2}},
  };
  for (const Case& c : cases) {
    PayloadIndex index;
    for (size_t i = 0; i < c.m_packed.size(); ++i) {
      PayloadChunk chunk;
      chunk.m_packedSize = c.m_packed[i];
      chunk.m_packedOffset = 1000 + i;
      chunk.m_streamOffset = i;
      chunk.m_properties[0] = static_cast<std::uint8_t>(i);
      index.m_chunks.push_back(chunk);
    }
    OrderChunksForDecoding(&index);
    std::vector<std::uint64_t> order;
    for (const PayloadChunk& chunk : index.m_chunks) {
      order.push_back(chunk.m_streamOffset);
      // A chunk moves whole: its place in the payload and its properties with it.
      EXPECT_EQ(1000 + chunk.m_streamOffset, chunk.m_packedOffset) << c.m_pszWhat;
      EXPECT_EQ(chunk.m_streamOffset, chunk.m_properties[0]) << c.m_pszWhat;
    }
    EXPECT_EQ(c.m_order, order) << c.m_pszWhat;
  }
}

std::string ReadAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two chunks of a 64-byte chunk size, raw LZMA streams with end marker: 64
// bytes "A" (13 bytes packed) and 40 bytes that hardly pack (53 bytes), so
// that the second is decoded first; a file spans both.
TEST(SfxPayloadUnpackTest, ChunksTakenOutOfOrderPutEveryByteInPlace) {
  const std::uint8_t packed[] = {
      0x00, 0x20, 0xee, 0x57, 0x07, 0xff, 0xff, 0xff, 0xff, 0x80, 0x00, 0x00, 0x00,  // chunk 0
      0x00, 0x05, 0x8c, 0xec, 0x01, 0xe3, 0x25, 0xa5, 0x3a, 0x0d, 0x2f, 0xed, 0x17, 0x82, 0x9d,
      0x00, 0x78, 0x4a, 0x92, 0x7a, 0x68, 0x70, 0xc2, 0x8e, 0x19, 0x12, 0xbd, 0x11, 0x2b, 0xf0,
      0x27, 0x2c, 0x0f, 0x35, 0xbe, 0x44, 0x17, 0x06, 0x89, 0xf2, 0xda, 0x69, 0x2a, 0x35, 0xa7,
      0x86, 0xb9, 0xff, 0xff, 0xe3, 0x9e, 0x00, 0x00};  // chunk 1
  std::string stream(64, 'A');
  for (int i = 0; i < 40; ++i) stream += static_cast<char>((i * 37 + 11) % 256);

  PayloadIndex index = IndexOf({"setup.exe", "Sub\\b.bin"});
  index.m_chunkSize = 64;
  index.m_unpackedSize = stream.size();
  index.m_entries[0].m_size = 50;
  index.m_entries[1].m_size = 54;
  index.m_entries[1].m_streamOffset = 50;
  const std::uint64_t packedSizes[] = {13, 53};
  for (int i = 0; i < 2; ++i) {
    PayloadChunk chunk;
    chunk.m_packedOffset = i == 0 ? 0 : 13;
    chunk.m_packedSize = packedSizes[i];
    chunk.m_streamOffset = i * 64;
    chunk.m_unpackedSize = i == 0 ? 64 : 40;
    const std::uint8_t properties[kLzmaPropertiesSize] = {0x5d, 0x00, 0x00, 0x04, 0x00};
    std::copy(properties, properties + kLzmaPropertiesSize, chunk.m_properties);
    index.m_chunks.push_back(chunk);
  }
  OrderChunksForDecoding(&index);
  ASSERT_EQ(64u, index.m_chunks[0].m_streamOffset) << "the chunk that packs worse goes first";

  CScratchFolder scratch;
  ASSERT_TRUE(scratch.IsValid());
  const std::wstring folder = WidePathOf(scratch.Path());
  std::vector<WideText> names;
  ASSERT_TRUE(JudgeEntryNames(index, &names));
  ASSERT_EQ(UnpackFailure::kNone, UnpackPayload(index, packed, names, WideText(folder.c_str(), folder.size())));
  EXPECT_EQ(stream.substr(0, 50), ReadAll(folder + L"\\setup.exe"));
  EXPECT_EQ(stream.substr(50), ReadAll(folder + L"\\Sub\\b.bin"));
}

TEST(SfxPayloadUnpackTest, ANameTwiceInAnotherCaseIsADamagedPayload) {
  CScratchFolder scratch;
  ASSERT_TRUE(scratch.IsValid());
  const std::wstring folder = WidePathOf(scratch.Path());
  const PayloadIndex index = IndexOf({"setup.exe", "Sub\\a.txt", "SUB\\A.TXT"});
  std::vector<WideText> names;
  ASSERT_TRUE(JudgeEntryNames(index, &names));
  EXPECT_EQ(UnpackFailure::kDamaged, UnpackPayload(index, nullptr, names, WideText(folder.c_str(), folder.size())));
  // Only empty files and no chunks: the rest is written as it is.
  const PayloadIndex fine = IndexOf({"setup.exe", "Sub\\b.txt"});
  ASSERT_TRUE(JudgeEntryNames(fine, &names));
  const std::wstring other = WidePathOf(scratch.MakeSubfolder("other"));
  EXPECT_EQ(UnpackFailure::kNone, UnpackPayload(fine, nullptr, names, WideText(other.c_str(), other.size())));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((other + L"\\Sub\\b.txt").c_str()));
}

}  // namespace
