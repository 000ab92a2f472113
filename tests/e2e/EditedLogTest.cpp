// An install log edited by someone who may write the installation folder:
// the installed uninstaller, run silently by whoever, deletes nothing
// outside the installation, and still removes the installation itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UninstallFixture.h"

using namespace uninstall_e2e;

namespace {

struct EditedLogCase {
  const char* m_pszTestName;
  // Appended to the installed log. "%V" stands for the full path of a folder
  // beside the installation, "%R" for that path without its drive, "%N" for
  // its name, "%D" for the user's desktop.
  std::vector<std::string> m_records;
  const char* m_pszShortcutGone;  // a shortcut on the desktop that the records name, or null
};

std::ostream& operator<<(std::ostream& out, const EditedLogCase& c) { return out << c.m_pszTestName; }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

std::string WithForwardSlashes(std::string path) {
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

class EditedLogTest : public CUninstallFixture, public testing::WithParamInterface<EditedLogCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CUninstallFixture::SetUp());
    // A neighbour of the installation: what a climb out of it would reach.
    m_strVictimDir = m_strInstallDir + " victim";
    ASSERT_TRUE(MakeFolders(m_strVictimDir + "\\empty"));
    for (const char* file : {"important.txt", "other.dat", "shared.dll"})
      ASSERT_TRUE(WriteFileBytes(m_strVictimDir + "\\" + file, file)) << file;
  }
  void TearDown() override {
    RemoveFolderTree(m_strVictimDir);
    CUninstallFixture::TearDown();
  }

  std::string Expand(const std::string& record) const {
    const std::string victim = m_strVictimDir.Str();
    std::string text = ReplaceAll(record, "%V/", WithForwardSlashes(victim) + "/");
    text = ReplaceAll(text, "%V", victim);
    text = ReplaceAll(text, "%R", victim.substr(2));
    text = ReplaceAll(text, "%N", victim.substr(victim.rfind('\\') + 1));
    return ReplaceAll(text, "%D", ShellFolder("user", "Desktop").Str());
  }

  void AppendToLog(const std::vector<std::string>& records) const {
    const CString log = InstallPath("TslUnInst.log");
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << log.Str();
    UniqueFile owned(file);
    for (const std::string& record : records) {
      const std::string line = Expand(record) + "\r\n";
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
    }
  }

  CString m_strVictimDir;
};

TEST_P(EditedLogTest, SilentUninstallDeletesNothingOutsideTheInstallation) {
  const EditedLogCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  if (c.m_pszShortcutGone != nullptr) {
    ASSERT_TRUE(WriteFileBytes(ShellFolder("user", "Desktop") + "\\" + c.m_pszShortcutGone, "link"));
  }
  ASSERT_NO_FATAL_FAILURE(AppendToLog(c.m_records));
  const FolderSnapshot victimBefore = TakeSnapshot(m_strVictimDir);
  ASSERT_EQ(4u, victimBefore.size());

  CTestProcess firstStage;
  ASSERT_TRUE(firstStage.Start(InstallPath("TslUnInst.exe"), "-s", m_strInstallDir))
      << "error " << firstStage.GetStartError();
  CChildProcess secondStage;
  ASSERT_TRUE(secondStage.Find(firstStage.GetId(), "uni", kStageTimeoutMs)) << "no temporary copy started";
  ASSERT_TRUE(firstStage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(0u, firstStage.GetExitCode());
  ASSERT_TRUE(secondStage.WaitForExit(kStageTimeoutMs)) << "the temporary copy did not end";
  EXPECT_EQ(0u, secondStage.GetExitCode());

  EXPECT_EQ(victimBefore, TakeSnapshot(m_strVictimDir));
  if (c.m_pszShortcutGone != nullptr) {
    EXPECT_FALSE(PathExists(ShellFolder("user", "Desktop") + "\\" + c.m_pszShortcutGone));
  }
  ExpectInstallationRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, EditedLogTest,
    testing::Values(
        EditedLogCase{"ShellLinkToAnyOtherFile", {"Shell Link: %V\\important.txt", "Shell Link: %V\\other.dat"}, nullptr},
        EditedLogCase{"ShellLinkToAStreamNamedLikeAShortcut", {"Shell Link: %V\\important.txt:.lnk"}, nullptr},
        // A shortcut is one in any case of its extension, and still goes.
        EditedLogCase{"UpperCaseShortcutStillGoes", {"Shell Link: %D\\Extra.LNK"}, "Extra.LNK"},
        EditedLogCase{"ParentFolder",
                      {"File Copy: ..\\%N\\*.*", "File Del: ..\\%N\\important.txt", "Make Dir: ..\\%N\\empty"},
                      nullptr},
        EditedLogCase{"ParentReachedThroughASubfolder",
                      {"File Copy x64: plugins\\..\\..\\%N\\*.dll", "File Overwrite: plugins\\..\\..\\%N\\other.dat",
                       "Make Dir: plugins\\..\\..\\%N\\empty"},
                      nullptr},
        EditedLogCase{"ParentWithTrailingDotsAndBlanks", {"File Copy: ...\\%N\\*.*", "File Copy ind: .. \\%N\\*.dll"},
                      nullptr},
        EditedLogCase{"AbsolutePath",
                      {"File Copy: %V\\other.dat", "File Del: %V\\important.txt", "File Copy ind: %V\\shared.dll",
                       "Make Dir: %V\\empty"},
                      nullptr},
        EditedLogCase{"RootRelativePath", {"File Copy: %R\\other.dat", "File Del: %R\\important.txt"}, nullptr},
        EditedLogCase{"DriveRelativePath", {"File Copy: C:..\\%N\\other.dat", "File Del: C:%N\\important.txt"},
                      nullptr},
        EditedLogCase{"ForwardSlashes",
                      {"File Copy: ../%N/*.*", "File Del: %V/important.txt", "Make Dir: ../%N/empty",
                       "Shell Link: %V/other.dat"},
                      nullptr}),
    [](const testing::TestParamInfo<EditedLogCase>& info) { return std::string(info.param.m_pszTestName); });

}  // namespace
