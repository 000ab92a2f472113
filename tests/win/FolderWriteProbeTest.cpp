// The write probe that setup runs before its first change: where it makes
// its file, what it leaves (nothing), and what it refuses.
#include "core/FolderWriteProbe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"

namespace {

class FolderWriteProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.IsValid());
    ASSERT_FALSE(m_scratch.MakeSubfolder("apps\\kept").empty());
    ASSERT_TRUE(WriteFileBytes(m_scratch.PathOf("apps\\kept\\user.txt"), "the user's"));
    ASSERT_TRUE(WriteFileBytes(m_scratch.PathOf("a file"), "in the way"));
  }

  CScratchFolder m_scratch;
};

TEST_F(FolderWriteProbeTest, ProbesTheNearestFolderThereAndLeavesNothing) {
  struct Case {
    const char* m_pszInstallDir;  // below the scratch folder
    const char* m_pszProbed;
  };
  const Case cases[] = {
      {"apps\\kept", "apps\\kept"},
      // Not there yet: the run would make it in the folder above.
      {"apps\\Tessaly 6", "apps"},
      {"apps\\new\\deeper\\Tessaly 6", "apps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_pszInstallDir);
    const FolderSnapshot before = TakeSnapshot(m_scratch.Path());
    const FolderWriteProbe probe = ProbeFolderWrite(m_scratch.PathOf(c.m_pszInstallDir).c_str());
    EXPECT_TRUE(probe.CanWrite()) << "error " << probe.m_nError;
    EXPECT_EQ(m_scratch.PathOf(c.m_pszProbed), probe.m_strFolder.Str());
    // No probe file stays, and no folder on the way was made.
    EXPECT_EQ(before, TakeSnapshot(m_scratch.Path()));
  }
}

// The drive's root, where a bare "C:" would name the drive's current folder.
TEST_F(FolderWriteProbeTest, DriveAloneIsItsRoot) {
  const std::string drive = m_scratch.Path().substr(0, 2);
  ASSERT_EQ(':', drive[1]);
  const FolderWriteProbe probe = ProbeFolderWrite((drive + "\\No Such Folder 5e1f\\Tessaly 6").c_str());
  EXPECT_TRUE(probe.CanWrite()) << "error " << probe.m_nError;
  EXPECT_EQ(drive + "\\", probe.m_strFolder.Str());
}

// Nothing can be made below a file: "-instdir" may name one, since only
// existence is tested there, and a file may stand where a folder on the way
// would have to be.
TEST_F(FolderWriteProbeTest, FileInTheWayIsRefusedAndKept) {
  for (const char* installDir : {"a file", "a file\\Tessaly 6", "a file\\x\\Tessaly 6"}) {
    SCOPED_TRACE(installDir);
    const FolderWriteProbe probe = ProbeFolderWrite(m_scratch.PathOf(installDir).c_str());
    EXPECT_FALSE(probe.CanWrite());
    EXPECT_EQ(static_cast<unsigned long>(ERROR_DIRECTORY), probe.m_nError);
    EXPECT_EQ(m_scratch.PathOf("a file"), probe.m_strFolder.Str());
    EXPECT_EQ("in the way", ReadFileBytes(m_scratch.PathOf("a file")));
  }
}

}  // namespace
