// The package's payload: tslpack's writer (liblzma, the branch filter,
// chunks on several threads) against the stub's reader and decoder (the
// LZMA SDK's decoder, the branch filter undone), and every index the
// writer could not have written refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sfx/BranchFilter.h"
#include "sfx/ChunkDecoder.h"
#include "sfx/PayloadFormat.h"
#include "tests/support/ScratchFolder.h"
#include "tools/tslpack/PayloadWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void WriteBytes(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

constexpr std::uint16_t kMachineX64 = 0x8664;
constexpr std::uint16_t kMachineI386 = 0x14c;

// A stand-in library: PE headers, then code full of calls and jumps with
// near and far displacements, loads and address computations relative to
// the next instruction (48 8B 05, 48 8D 0D, FF 15), and bytes that only
// look like them.
Bytes MakeProgram(std::size_t size, unsigned seed, std::uint16_t machine = kMachineX64) {
  Bytes bytes(size, 0x90);
  std::mt19937 random(seed);
  static const std::uint8_t kRelative[][3] = {{0x48, 0x8B, 0x05}, {0x48, 0x8D, 0x0D}, {0xFF, 0x15, 0x90}};
  for (std::size_t at = 0x200; at + 8 < size; at += 3 + random() % 9) {
    // Calls to a few routines, loads of a few variables, from many places.
    const std::uint32_t target = static_cast<std::uint32_t>(random() % 64) * 0x340;
    std::size_t field = at + 1;
    if (random() % 3 == 0) {
      const auto& form = kRelative[random() % 3];
      const std::size_t length = form[2] == 0x90 ? 2 : 3;
      std::memcpy(&bytes[at], form, length);
      field = at + length;
    } else {
      bytes[at] = (random() & 1) ? 0xE8 : 0xE9;
    }
    const std::uint32_t displacement = (random() % 8 == 0) ? static_cast<std::uint32_t>(random())
                                                             : target - static_cast<std::uint32_t>(field + 4);
    std::memcpy(&bytes[field], &displacement, 4);
  }
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3c] = 0x80;
  bytes[0x3d] = bytes[0x3e] = bytes[0x3f] = 0;
  std::memcpy(&bytes[0x80], "PE\0\0", 4);
  bytes[0x84] = static_cast<std::uint8_t>(machine);
  bytes[0x85] = static_cast<std::uint8_t>(machine >> 8);
  return bytes;
}

Bytes MakeText(std::size_t size, unsigned seed) {
  static const char* const kWords[] = {"<p>", "setup ", "install ", "the ", "folder ", "</p>\n", "Tessaly "};
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    const char* word = kWords[random() % 7];
    bytes.insert(bytes.end(), word, word + std::strlen(word));
  }
  bytes.resize(size);
  return bytes;
}

std::string NameOf(const PayloadEntry& entry) { return std::string(entry.m_name.begin(), entry.m_name.end()); }

// Every file the payload holds, rebuilt from its chunks as the stub does.
std::map<std::string, Bytes> Unpack(const Bytes& payload, PayloadIndex* index) {
  std::map<std::string, Bytes> files;
  if (!ReadPayloadIndex(payload.data(), payload.size(), index)) return files;
  for (const PayloadEntry& entry : index->m_entries) files[NameOf(entry)].assign(entry.m_size, 0);
  for (std::size_t i = 0; i < index->m_chunks.size(); ++i) {
    Bytes out(index->m_chunks[i].m_unpackedSize);
    if (!DecodeChunk(*index, i, payload.data(), out.data())) {
      ADD_FAILURE() << "chunk " << i << " not decoded";
      return {};
    }
    for (const ChunkSegment& segment : SegmentsOfChunk(*index, i))
      std::memcpy(&files[NameOf(index->m_entries[segment.m_entry])][segment.m_entryOffset], &out[segment.m_chunkOffset],
                  segment.m_size);
  }
  return files;
}

class SfxPayloadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.IsValid());
    m_folder = m_scratch.Path() + "/setup";
    // Two programs larger than a chunk, so that each spans chunks; small
    // files that share one; an empty one; names in subfolders and beyond ASCII.
    m_files = {
        {"setup.exe", MakeProgram(70000, 1, kMachineI386)},
        {"Lib\\big.dll", MakeProgram(150000, 2)},
        {"Docs\\manual.html", MakeText(40000, 3)},
        {"Docs\\Gr\xc3\xbc\xc3\x9f" "e.txt", MakeText(300, 4)},
        {"empty.txt", Bytes()},
        {"agreement.txt", MakeText(5000, 5)},
    };
    for (const auto& file : m_files) {
      std::string relative = file.first;
      for (char& c : relative)
        if (c == '\\') c = '/';
      WriteBytes(m_folder + "/" + relative, file.second);
    }
  }
  CScratchFolder m_scratch;
  std::string m_folder;
  std::map<std::string, Bytes> m_files;
};

TEST_F(SfxPayloadTest, EveryFileComesBackWholeFromChunksDecodedOnTheirOwn) {
  Bytes payload;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(m_folder, 65536, 3, &payload, &figures));
  PayloadIndex index;
  EXPECT_EQ(m_files, Unpack(payload, &index));
  EXPECT_EQ(6, figures.m_files);
  EXPECT_EQ(payload.size(), figures.m_payloadBytes);
  EXPECT_EQ(5, figures.m_chunks);  // 265,300 bytes in chunks of 64 KB
  // Programs first; the filter on them alone.
  ASSERT_EQ(6u, index.m_entries.size());
  EXPECT_EQ("Lib\\big.dll", NameOf(index.m_entries[0]));
  EXPECT_EQ("setup.exe", NameOf(index.m_entries[1]));
  // The filter on them alone, in the form of each one's machine.
  for (const PayloadEntry& entry : index.m_entries) {
    const std::string name = NameOf(entry);
    const std::uint32_t expected = name == "setup.exe" ? kEntryBranchFilter
                                   : name == "Lib\\big.dll" ? kEntryBranchFilter | kEntryX64Forms
                                                             : 0;
    EXPECT_EQ(expected, entry.m_flags) << name;
  }
}

TEST(SfxPayloadOrderTest, EachOrderWhateverTheFolderListsFirstAndTheSmallestKept) {
  // Written into two folders in opposite orders: each order gives the same
  // payload from both, programs first, then by extension, then by name or
  // size; the payload written is the smallest of them.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"b.txt", MakeText(3000, 1)},   {"a.txt", MakeText(3000, 2)}, {"c.txt", MakeText(100, 3)},
      {"z.html", MakeText(50, 4)},    {"m.txt", MakeText(5000, 5)}, {"Sub\\lib.dll", MakeProgram(9000, 6)},
      {"tool.exe", MakeProgram(800, 7)}, {"fake.dll", MakeText(10, 8)},
  };
  CScratchFolder scratch;
  ASSERT_TRUE(scratch.IsValid());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& forward = files[i];
    const auto& backward = files[files.size() - 1 - i];
    std::string f = forward.first, b = backward.first;
    for (std::string* name : {&f, &b})
      for (char& c : *name)
        if (c == '\\') c = '/';
    WriteBytes(scratch.Path() + "/one/" + f, forward.second);
    WriteBytes(scratch.Path() + "/two/" + b, backward.second);
  }
  // The same time on every file: the index records it.
  const auto time = fs::file_time_type::clock::now();
  for (const auto& file : fs::recursive_directory_iterator(scratch.Path()))
    if (file.is_regular_file()) fs::last_write_time(file.path(), time);

  using Names = std::vector<std::string>;
  const struct {
    PayloadOrder order;
    Names names;
  } cases[] = {
      {PayloadOrder::kByName, {"Sub\\lib.dll", "tool.exe", "fake.dll", "z.html", "a.txt", "b.txt", "c.txt", "m.txt"}},
      {PayloadOrder::kByNameDescending,
       {"Sub\\lib.dll", "tool.exe", "fake.dll", "z.html", "m.txt", "c.txt", "b.txt", "a.txt"}},
      {PayloadOrder::kBySize, {"Sub\\lib.dll", "tool.exe", "fake.dll", "z.html", "c.txt", "a.txt", "b.txt", "m.txt"}},
      {PayloadOrder::kBySizeDescending,
       {"Sub\\lib.dll", "tool.exe", "fake.dll", "z.html", "m.txt", "a.txt", "b.txt", "c.txt"}},
  };
  std::vector<Bytes> payloads;
  for (const auto& c : cases) {
    Bytes one, two;
    PayloadFigures figures;
    ASSERT_EQ("", WritePayloadInOrder(scratch.Path() + "/one", c.order, 65536, 2, &one, &figures));
    ASSERT_EQ("", WritePayloadInOrder(scratch.Path() + "/two", c.order, 65536, 2, &two, &figures));
    EXPECT_EQ(one, two);
    PayloadIndex index;
    ASSERT_TRUE(ReadPayloadIndex(one.data(), one.size(), &index));
    Names names;
    for (const PayloadEntry& entry : index.m_entries) names.push_back(NameOf(entry));
    EXPECT_EQ(c.names, names) << static_cast<int>(c.order);
    payloads.push_back(one);
  }
  Bytes written;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(scratch.Path() + "/two", 65536, 2, &written, &figures));
  std::size_t smallest = 0;
  for (std::size_t i = 1; i < payloads.size(); ++i)
    if (payloads[i].size() < payloads[smallest].size()) smallest = i;
  EXPECT_EQ(payloads[smallest], written);
  EXPECT_EQ(written.size(), figures.m_payloadBytes);
}

TEST(SfxPayloadOrderTest, TheFilterFormFollowsTheMachine) {
  struct Case {
    const char* what;
    Bytes bytes;
    ProgramKind kind;
  };
  Bytes arm = MakeProgram(4096, 1, 0xAA64);
  Bytes noPe = MakeProgram(4096, 1);
  noPe[0x81] = 'X';
  Bytes beyond = MakeProgram(4096, 1);
  beyond[0x3d] = 0x40;  // the PE header past the end
  const Case cases[] = {
      {"x64", MakeProgram(4096, 1, kMachineX64), ProgramKind::kX64},
      {"i386", MakeProgram(4096, 1, kMachineI386), ProgramKind::kX86},
      {"ARM64", arm, ProgramKind::kNone},
      {"no PE signature", noPe, ProgramKind::kNone},
      {"PE header beyond the end", beyond, ProgramKind::kNone},
      {"too short", Bytes{'M', 'Z'}, ProgramKind::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kind, ProgramKindOf(c.bytes)) << c.what;
}

TEST_F(SfxPayloadTest, TheSameBytesWhateverTheNumberOfThreads) {
  Bytes one, many;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(m_folder, 65536, 1, &one, &figures));
  ASSERT_EQ("", WritePayload(m_folder, 65536, 16, &many, &figures));
  EXPECT_EQ(one, many);
}

TEST_F(SfxPayloadTest, TheBranchFilterMakesProgramsSmaller) {
  // The same program packed as a program and, renamed past the PE check,
  // as plain data.
  CScratchFolder other;
  ASSERT_TRUE(other.IsValid());
  Bytes program = MakeProgram(200000, 7);
  WriteBytes(other.Path() + "/a/setup.exe", program);
  program[0] = 'X';  // no longer a PE file
  WriteBytes(other.Path() + "/b/setup.exe", program);
  Bytes filtered, plain;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(other.Path() + "/a", kDefaultChunkSize, 1, &filtered, &figures));
  ASSERT_EQ("", WritePayload(other.Path() + "/b", kDefaultChunkSize, 1, &plain, &figures));
  EXPECT_LT(filtered.size() * 10, plain.size() * 9) << filtered.size() << " against " << plain.size();
}

TEST(SfxBranchFilterTest, DecodingUndoesEncodingOfAnyBytes) {
  // Bytes drawn from those the filter looks at (opcodes, ModRM bytes of
  // both kinds, markers), where conversions overlap and markers change:
  // every buffer comes back as it was, in either form.
  const std::uint8_t alphabet[] = {0xE8, 0xE9, 0x00, 0xFF, 0x12, 0x01, 0x0F, 0x8B, 0x05, 0x15, 0xB6, 0x48, 0x45};
  std::mt19937 random(42);
  for (BranchForms forms : {BranchForms::kX86, BranchForms::kX64}) {
    int changed = 0;
    for (int round = 0; round < 20000; ++round) {
      Bytes original(random() % 40);
      for (std::uint8_t& b : original) b = alphabet[random() % sizeof alphabet];
      Bytes bytes = original;
      EncodeBranches(bytes.data(), bytes.size(), forms);
      if (bytes != original) ++changed;
      DecodeBranches(bytes.data(), bytes.size(), forms);
      ASSERT_EQ(original, bytes) << "round " << round;
    }
    EXPECT_GT(changed, 1000);  // the buffers did exercise the conversions
  }
  // A call at 0x100 to 0x1000 holds the target itself once encoded.
  Bytes call(0x200, 0x90);
  call[0x100] = 0xE8;
  const std::uint32_t displacement = 0x1000 - 0x105;
  std::memcpy(&call[0x101], &displacement, 4);
  EncodeBranches(call.data(), call.size(), BranchForms::kX86);
  EXPECT_EQ((Bytes{0xE8, 0x00, 0x10, 0x00, 0x00}), Bytes(call.begin() + 0x100, call.begin() + 0x105));
  // A backward call far below: the marker FF stays FF.
  Bytes back(0x40, 0x90);
  back[0x10] = 0xE8;
  const std::uint32_t backward = static_cast<std::uint32_t>(-0x100000);
  std::memcpy(&back[0x11], &backward, 4);
  const Bytes before = back;
  EncodeBranches(back.data(), back.size(), BranchForms::kX86);
  EXPECT_EQ(0xFF, back[0x14]);
  DecodeBranches(back.data(), back.size(), BranchForms::kX86);
  EXPECT_EQ(before, back);
}

TEST(SfxBranchFilterTest, OperandsRelativeToTheNextInstructionBecomeTheirTargetInX64CodeAlone) {
  // mov rax,[rip+d] at 0x10, lea rcx,[rip+d] at 0x40, movzx eax,byte [rip+d]
  // at 0x70, call [rip+d] at 0xA0: all four at 0x2000. Encoded as x64 they
  // hold 0x2000 each; as 32-bit code (absolute addresses there) they stay.
  struct Form {
    std::size_t at;
    Bytes opcode;
  };
  const Form forms[] = {{0x10, {0x48, 0x8B, 0x05}}, {0x40, {0x48, 0x8D, 0x0D}}, {0x70, {0x0F, 0xB6, 0x05}},
                        {0xA0, {0xFF, 0x15}}};
  Bytes code(0x100, 0x90);
  for (const Form& form : forms) {
    std::memcpy(&code[form.at], form.opcode.data(), form.opcode.size());
    const std::size_t field = form.at + form.opcode.size();
    const std::uint32_t displacement = 0x2000 - static_cast<std::uint32_t>(field + 4);
    std::memcpy(&code[field], &displacement, 4);
  }
  Bytes x86 = code;
  EncodeBranches(x86.data(), x86.size(), BranchForms::kX86);
  EXPECT_EQ(code, x86);
  Bytes x64 = code;
  EncodeBranches(x64.data(), x64.size(), BranchForms::kX64);
  for (const Form& form : forms) {
    const std::size_t field = form.at + form.opcode.size();
    EXPECT_EQ((Bytes{0x00, 0x20, 0x00, 0x00}), Bytes(x64.begin() + static_cast<long>(field), x64.begin() + static_cast<long>(field) + 4))
        << "at " << form.at;
  }
  DecodeBranches(x64.data(), x64.size(), BranchForms::kX64);
  EXPECT_EQ(code, x64);
  // A ModRM byte that names a register or a base (8B C1, 8B 45) is no such
  // operand: nothing changes.
  Bytes other(0x40, 0x90);
  const Bytes registers = {0x48, 0x8B, 0xC1, 0x12, 0x34, 0x00, 0x00, 0x8B, 0x45, 0x10, 0x00, 0x00, 0x00};
  std::memcpy(&other[8], registers.data(), registers.size());
  Bytes kept = other;
  EncodeBranches(kept.data(), kept.size(), BranchForms::kX64);
  EXPECT_EQ(other, kept);
}

TEST_F(SfxPayloadTest, TheX64FormsPackX64CodeSmallerThanCallsAlone) {
  // The same code as an x64 library and, its machine changed, as a 32-bit
  // one, which takes calls and jumps alone.
  CScratchFolder other;
  ASSERT_TRUE(other.IsValid());
  WriteBytes(other.Path() + "/a/lib.dll", MakeProgram(200000, 9, kMachineX64));
  WriteBytes(other.Path() + "/b/lib.dll", MakeProgram(200000, 9, kMachineI386));
  Bytes x64, x86;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(other.Path() + "/a", kDefaultChunkSize, 1, &x64, &figures));
  ASSERT_EQ("", WritePayload(other.Path() + "/b", kDefaultChunkSize, 1, &x86, &figures));
  EXPECT_LT(x64.size() * 100, x86.size() * 95) << x64.size() << " against " << x86.size();
  PayloadIndex index;
  EXPECT_EQ(MakeProgram(200000, 9, kMachineX64), Unpack(x64, &index)["lib.dll"]);
}

// Index fields by offset, for the damaged forms.
void PutLe(Bytes* bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) (*bytes)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(SfxPayloadTest, EveryIndexTheWriterCouldNotHaveWrittenIsRefused) {
  Bytes payload;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(m_folder, 65536, 2, &payload, &figures));
  PayloadIndex index;
  ASSERT_TRUE(ReadPayloadIndex(payload.data(), payload.size(), &index));
  const std::size_t chunks = kPayloadHeaderSize;                                   // the first chunk record
  const std::size_t entries = chunks + index.m_chunks.size() * kPayloadChunkRecordSize;  // the first entry
  struct Case {
    const char* m_pszWhat;
    std::size_t m_at;
    std::uint64_t m_value;
    int m_size;
  };
  const Case cases[] = {
      {"magic", 7, '2', 1},
      {"no entries", 8, 0, 4},
      {"more entries than bytes", 8, 0xffffffff, 4},
      {"one chunk too few", 12, index.m_chunks.size() - 1, 4},
      {"one chunk too many", 12, index.m_chunks.size() + 1, 4},
      {"chunk size 0", 16, 0, 4},
      {"chunk size past the limit", 16, kMaxChunkSize + 1u, 4},
      {"index size short by one", 20, entries - 1, 4},
      {"index size past the end", 20, payload.size() + 1, 4},
      {"unpacked size one more", 24, index.m_unpackedSize + 1, 8},
      {"unpacked size one less", 24, index.m_unpackedSize - 1, 8},
      {"unpacked size that overflows", 24, ~std::uint64_t{0}, 8},
      {"packed size 0", chunks, 0, 8},
      {"packed size past the end", chunks, payload.size(), 8},
      {"padding not 0", chunks + 13, 1, 1},
      {"an entry grown", entries, index.m_entries[0].m_size + 1, 8},
      {"the x64 forms without the filter", entries + 16, kEntryX64Forms, 1},
      {"an unknown flag", entries + 16, kEntryBranchFilter | 4, 1},
      {"an empty name", entries + 17, 0, 2},
      {"a name past the index", entries + 17, 0xffff, 2},
  };
  for (const Case& c : cases) {
    Bytes damaged = payload;
    PutLe(&damaged, c.m_at, c.m_value, c.m_size);
    PayloadIndex read;
    EXPECT_FALSE(ReadPayloadIndex(damaged.data(), damaged.size(), &read)) << c.m_pszWhat;
  }
  // A name with a NUL in it, which Windows would cut short.
  Bytes nul = payload;
  nul[entries + 19] = 0;
  EXPECT_FALSE(ReadPayloadIndex(nul.data(), nul.size(), &index)) << "NUL in a name";
  // Cut anywhere, or a byte more.
  for (std::size_t keep = 0; keep < payload.size(); keep += keep < 200 ? 1 : 997) {
    PayloadIndex read;
    EXPECT_FALSE(ReadPayloadIndex(payload.data(), keep, &read)) << "cut to " << keep;
  }
  Bytes longer = payload;
  longer.push_back(0);
  EXPECT_FALSE(ReadPayloadIndex(longer.data(), longer.size(), &index)) << "a byte after the last chunk";
}

TEST_F(SfxPayloadTest, AChunkThatDoesNotDecodeToItsSizeIsRefused) {
  Bytes payload;
  PayloadFigures figures;
  ASSERT_EQ("", WritePayload(m_folder, 65536, 2, &payload, &figures));
  PayloadIndex index;
  ASSERT_TRUE(ReadPayloadIndex(payload.data(), payload.size(), &index));
  Bytes out(index.m_chunkSize);
  ASSERT_TRUE(DecodeChunk(index, 0, payload.data(), out.data()));
  struct Case {
    const char* m_pszWhat;
    void (*m_pfnChange)(PayloadIndex* index, Bytes* payload);
  };
  const Case cases[] = {
      {"packed bytes cut short", [](PayloadIndex* i, Bytes*) { i->m_chunks[0].m_packedSize -= 1; }},
      {"fewer bytes unpacked than the stream holds", [](PayloadIndex* i, Bytes*) { i->m_chunks[0].m_unpackedSize -= 1; }},
      {"properties out of range", [](PayloadIndex* i, Bytes*) { i->m_chunks[0].m_properties[0] = 225; }},
      {"the stream's start changed", [](PayloadIndex* i, Bytes* p) { (*p)[i->m_chunks[0].m_packedOffset] ^= 0xff; }},
  };
  for (const Case& c : cases) {
    PayloadIndex changed = index;
    Bytes bytes = payload;
    c.m_pfnChange(&changed, &bytes);
    EXPECT_FALSE(DecodeChunk(changed, 0, bytes.data(), out.data())) << c.m_pszWhat;
  }
}

}  // namespace
