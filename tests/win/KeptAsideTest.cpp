// The journal that an upgrade keeps of the earlier files it moved aside: what
// a later run makes of the journal that a killed run left, and a run's own
// taking back and clearing.
#include "core/KeptAside.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"

namespace {

struct FileState {
  const char* m_pszName;  // below the install folder; "~tslkept\\<n>" for a kept one
  const char* m_pszBytes;  // null: no such file
  DWORD m_attributes;
};

struct JournalCase {
  const char* m_pszWhat;
  // "{D}" stands for the install folder.
  const char* m_pszJournal;
  std::vector<FileState> m_before;
  std::vector<FileState> m_after;
};

std::string Expand(const std::string& text, const std::string& dir) {
  std::string out = text;
  for (size_t at; (at = out.find("{D}")) != std::string::npos;) out.replace(at, 3, dir);
  return out;
}

TEST(KeptAsideTest, JournalOfAKilledRunIsFinishedByTheNextRun) {
  constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
  constexpr DWORD kPlain = FILE_ATTRIBUTE_ARCHIVE;
  const JournalCase cases[] = {
      {"a new copy cut short gives way to the earlier file, attributes and all", "K 1 {D}\\a.dat\r\n",
       {{"a.dat", "new, cut sh", kPlain}, {"~tslkept\\1", "old a", kReadOnly}},
       {{"a.dat", "old a", kReadOnly}, {"~tslkept\\1", nullptr, 0}}},
      {"a line written before its move never made leaves the file in place", "K 1 {D}\\a.dat\r\n",
       {{"a.dat", "old a", kPlain}},
       {{"a.dat", "old a", kPlain}}},
      {"a file the run made goes", "K 1 {D}\\a.dat\r\nN {D}\\b.dat\r\n",
       {{"a.dat", "new a", kPlain}, {"b.dat", "new b", kReadOnly}, {"~tslkept\\1", "old a", kPlain}},
       {{"a.dat", "old a", kPlain}, {"b.dat", nullptr, 0}}},
      {"a line cut short by the kill is ignored", "N {D}\\b.dat\r\nN {D}\\b",
       {{"b.dat", "new b", kPlain}, {"b", "the user's", kPlain}},
       {{"b.dat", nullptr, 0}, {"b", "the user's", kPlain}}},
      {"a name taken twice ends with what was there first", "K 1 {D}\\a.dat\r\nK 2 {D}\\a.dat\r\n",
       {{"a.dat", "second", kPlain}, {"~tslkept\\1", "old a", kPlain}, {"~tslkept\\2", "first", kPlain}},
       {{"a.dat", "old a", kPlain}}},
      {"a kept file whose subfolder went with it comes back into the folder made again",
       "K 1 {D}\\plugins\\deep\\a.plg\r\n",
       {{"~tslkept\\1", "old a", kReadOnly}},
       {{"plugins\\deep\\a.plg", "old a", kReadOnly}}},
      {"a line naming a path outside the install folder acts on nothing",
       "N {D}\\..\\user.txt\r\nN {D} Old.txt\r\nK 1 {D}\\..\\user.txt\r\nN {D}\\sub\\.\\..\\..\\user.txt\r\n",
       {{"..\\user.txt", "the user's", kPlain}, {"..\\Tessaly 6 Old.txt", "the user's", kPlain},
        {"~tslkept\\1", "planted", kPlain}},
       {{"..\\user.txt", "the user's", kPlain}, {"..\\Tessaly 6 Old.txt", "the user's", kPlain}}},
      {"after the commit the new version stays and the kept files go", "K 1 {D}\\a.dat\r\nN {D}\\b.dat\r\nC\r\n",
       {{"a.dat", "new a", kPlain}, {"b.dat", "new b", kPlain}, {"~tslkept\\1", "old a", kReadOnly}},
       {{"a.dat", "new a", kPlain}, {"b.dat", "new b", kPlain}, {"~tslkept\\1", nullptr, 0}}},
  };
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.m_pszWhat);
    CScratchFolder scratch("kept");
    const std::string dir = scratch.MakeSubfolder("Tessaly 6");
    scratch.MakeSubfolder("Tessaly 6\\~tslkept");
    for (const FileState& file : c.m_before) {
      const std::string path = dir + "\\" + file.m_pszName;
      ASSERT_TRUE(WriteFileBytes(path, file.m_pszBytes));
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), file.m_attributes));
    }
    ASSERT_TRUE(WriteFileBytes(dir + "\\TslUnInst.jnl", Expand(c.m_pszJournal, dir)));

    EXPECT_TRUE(RecoverKeptAside(CString(dir)));

    for (const FileState& file : c.m_after) {
      const std::string path = dir + "\\" + file.m_pszName;
      if (file.m_pszBytes == nullptr) {
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << file.m_pszName;
        continue;
      }
      EXPECT_EQ(file.m_pszBytes, ReadFileBytes(path)) << file.m_pszName;
      // Wine adds the archive bit of its own; the bits that matter are compared.
      constexpr DWORD kKeptBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
      EXPECT_EQ(file.m_attributes & kKeptBits, GetFileAttributesA(path.c_str()) & kKeptBits) << file.m_pszName;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dir + "\\TslUnInst.jnl").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((dir + "\\~tslkept").c_str()));
  }
}

TEST(KeptAsideTest, NoJournalChangesNothing) {
  CScratchFolder scratch("kept");
  const std::string dir = scratch.MakeSubfolder("Tessaly 6");
  ASSERT_TRUE(WriteFileBytes(dir + "\\a.dat", "a"));
  const FolderSnapshot before = TakeSnapshot(dir, SnapshotDetail::kAttributesAndBytes);
  EXPECT_TRUE(RecoverKeptAside(CString(dir)));
  EXPECT_EQ(before, TakeSnapshot(dir, SnapshotDetail::kAttributesAndBytes));
}

// A run's own keeping: taken back, the folder is as it was; committed and
// cleared, it holds the new files alone, and the kept earlier file could be
// read until the clearing.
TEST(KeptAsideTest, RunTakesBackOrCommitsWhatItKept) {
  for (const bool bCommit : {false, true}) {
    SCOPED_TRACE(bCommit ? "committed" : "taken back");
    CScratchFolder scratch("kept");
    const CString dir(scratch.MakeSubfolder("Tessaly 6"));
    const CString kept = dir + "\\a.dat";
    ASSERT_TRUE(WriteFileBytes(kept.Str(), "old a"));
    ASSERT_TRUE(SetFileAttributesA(kept, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const FolderSnapshot before = TakeSnapshot(dir, SnapshotDetail::kAttributesAndBytes);

    CKeptAside keeper;
    ASSERT_TRUE(keeper.Begin(dir));
    ASSERT_TRUE(keeper.KeepAside(kept));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(kept)) << "the name is free for the new copy";
    ASSERT_TRUE(WriteFileBytes(kept.Str(), "new a"));
    ASSERT_TRUE(keeper.NoteNew(dir + "\\b.dat"));
    ASSERT_TRUE(WriteFileBytes((dir + "\\b.dat").Str(), "new b"));
    EXPECT_FALSE(keeper.KeepAside(dir + "\\missing.dat"));

    if (!bCommit) {
      keeper.RollBack();
      EXPECT_EQ(before, TakeSnapshot(dir, SnapshotDetail::kAttributesAndBytes));
      continue;
    }
    keeper.Commit();
    EXPECT_EQ("old a", ReadFileBytes(keeper.KeptPathOf(dir + "/a.dat").Str()));
    keeper.ClearKept();
    const FolderSnapshot after = TakeSnapshot(dir, SnapshotDetail::kBytes);
    EXPECT_EQ((FolderSnapshot{{"a.dat", "new a"}, {"b.dat", "new b"}}), after);
  }
}

}  // namespace
