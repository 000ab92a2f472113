// The package stub's Windows side of the payload: which names it accepts
// before writing anything, how many threads decode, and a name that comes
// twice in another case refused as a damaged payload.
#include <windows.h>

#include <gtest/gtest.h>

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
