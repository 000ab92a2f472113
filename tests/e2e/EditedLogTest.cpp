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
  // its name, "%D" for the user's desktop, "%C" for the all-users desktop,
  // "%W" for the Windows folder.
  std::vector<std::string> m_records;
  const char* m_pszShortcutGone;  // a shortcut on the desktop that the records name, or null
  const char* m_pszShortcutKept = nullptr;  // one on the desktop that they name and that stays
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
    for (const char* file : {"important.txt", "other.dat", "shared.dll", "Tessaly 6.lnk"})
      ASSERT_TRUE(WriteFileBytes(m_strVictimDir + "\\" + file, file)) << file;
    // Shortcuts the installation never made, of the product's name too.
    ASSERT_TRUE(WriteFileBytes(WindowsLink(), "link"));
    ASSERT_TRUE(WriteFileBytes(CommonLink(), "link"));
  }
  void TearDown() override {
    DeleteFileA(WindowsLink().c_str());
    DeleteFileA(CommonLink().c_str());
    RemoveFolderTree(m_strVictimDir);
    CUninstallFixture::TearDown();
  }

  std::string Expand(const std::string& record) const {
    const std::string victim = m_strVictimDir.Str();
    std::string text = ReplaceAll(record, "%V/", WithForwardSlashes(victim) + "/");
    text = ReplaceAll(text, "%V", victim);
    text = ReplaceAll(text, "%R", victim.substr(2));
    text = ReplaceAll(text, "%N", victim.substr(victim.rfind('\\') + 1));
    text = ReplaceAll(text, "%C", ShellFolder("common", "Desktop").Str());
    text = ReplaceAll(text, "%W", WindowsFolder());
    return ReplaceAll(text, "%D", ShellFolder("user", "Desktop").Str());
  }

  static std::string WindowsFolder() {
    char folder[MAX_PATH] = "";
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
  }
  static std::string WindowsLink() { return WindowsFolder() + "\\Tessaly 6 edited-log test.lnk"; }
  std::string CommonLink() const { return ShellFolder("common", "Desktop").Str() + "\\Tessaly 6 for all.lnk"; }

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
  // An installation for the current user: the all-users folders are not its.
  ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers", "A"));
  if (c.m_pszShortcutGone != nullptr) {
    ASSERT_TRUE(WriteFileBytes(ShellFolder("user", "Desktop") + "\\" + c.m_pszShortcutGone, "link"));
  }
  ASSERT_NO_FATAL_FAILURE(AppendToLog(c.m_records));
  if (c.m_pszShortcutKept != nullptr) {
    ASSERT_TRUE(WriteFileBytes(ShellFolder("user", "Desktop") + "\\" + c.m_pszShortcutKept, "link"));
  }
  const FolderSnapshot victimBefore = TakeSnapshot(m_strVictimDir);
  ASSERT_EQ(5u, victimBefore.size());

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
  if (c.m_pszShortcutKept != nullptr) {
    EXPECT_TRUE(PathExists(ShellFolder("user", "Desktop") + "\\" + c.m_pszShortcutKept));
  }
  EXPECT_TRUE(PathExists(WindowsLink()));
  EXPECT_TRUE(PathExists(CommonLink())) << "not this installation's scope";
  ExpectInstallationRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, EditedLogTest,
    testing::Values(
        EditedLogCase{"ShellLinkToAnyOtherFile", {"Shell Link: %V\\important.txt", "Shell Link: %V\\other.dat"}, nullptr},
        EditedLogCase{"ShellLinkToAStreamNamedLikeAShortcut", {"Shell Link: %V\\important.txt:.lnk"}, nullptr},
        // A shortcut is one in any case of its extension, and still goes.
        EditedLogCase{"UpperCaseShortcutStillGoes", {"Shell Link: %D\\Tessaly Extra.LNK"}, "Tessaly Extra.LNK"},
        // Shortcuts outside what the installation owns, or not the product's.
        EditedLogCase{"ShortcutsOutsideTheInstallation",
                      {"Shell Link: %V\\Tessaly 6.lnk", "Shell Link: %W\\Tessaly 6 edited-log test.lnk",
                       "Shell Link: %C\\Tessaly 6 for all.lnk", "Shell Link: %D\\..\\..\\..\\%N\\Tessaly 6.lnk"},
                      nullptr},
        EditedLogCase{"AnotherVendorsDesktopShortcut", {"Shell Link: %D\\Other Vendor.lnk"}, nullptr,
                      "Other Vendor.lnk"},
        EditedLogCase{"ShortcutsOnAShareOrADevicePath",
                      {"Shell Link: \\\\127.0.0.1\\c$\\Tessaly 6.lnk", "Shell Link: \\\\?\\UNC\\127.0.0.1\\c$\\x\\Tessaly 6.lnk",
                       "Shell Link: \\\\?\\%V\\Tessaly 6.lnk", "Shell Link: \\\\.\\%V\\Tessaly 6.lnk"},
                      nullptr},
        // Made folders outside the installation, empty or emptied.
        EditedLogCase{"MadeFoldersOutsideTheInstallation",
                      {"Made Dir: %V\\empty", "Made Dir: \\\\?\\%V\\empty", "Made Dir: %D\\..\\..\\..\\%N\\empty"},
                      nullptr},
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
