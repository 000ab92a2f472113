// Setup from its first check to its end, without the wizard's pages: the
// silent installation, the install folder from "-instdir", the start of the
// application, and the questions over an installed version. A real setup
// folder is started as a person would start it; the result is looked at on
// disk, in the registry, in the recorded web pages and in the exit status.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "framework/Handles.h"
#include "tests/e2e/SilentSetupFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/e2e/ProcessList.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/WizardDriver.h"
#include "tests/support/DelayedOperations.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 30000;
constexpr DWORD kPaintTimeoutMs = 5000;

bool WriteProductValue(const char* name, const CString& value) {
  UniqueRegKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                        static_cast<DWORD>(value.GetLength() + 1)) == ERROR_SUCCESS;
}

// The wizard's frame: a dialog of the process with the Back button.
HWND WaitForWizard(const CTestProcess& process, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    for (HWND window : FindVisibleWindows(process.GetId()))
      if (GetDlgItem(window, 3) != nullptr && GetDlgItem(window, IDCANCEL) != nullptr) return window;
    if (!process.IsRunning()) return nullptr;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

// A shown message box of the process other than the wizard's frame.
HWND WaitForBoxBeside(const CTestProcess& process, HWND wizard, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  do {
    for (HWND box : FindMessageBoxes(process.GetId()))
      if (box != wizard && IsWindowVisible(box)) return box;
    if (!process.IsRunning()) return nullptr;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

// Ids of the running processes of an executable name.
std::vector<DWORD> FindProcesses(const char* exeName) {
  std::vector<DWORD> ids;
  for (const RunningProcess& process : ListProcesses())
    if (process.m_strExeFile.CompareNoCase(exeName) == 0) ids.push_back(process.m_nId);
  return ids;
}

void EndProcesses(const std::vector<DWORD>& ids) {
  for (DWORD id : ids) {
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process.IsValid()) continue;
    TerminateProcess(process.Get(), 0);
    WaitForSingleObject(process.Get(), 5000);
  }
}

// Every page with its default answers, then Finish with "Run Tessaly" as
// it starts: not ticked.
void ClickThroughTheWizard(const CTestProcess& process) {
  CWizardDriver wizard(process);
  ASSERT_TRUE(wizard.WaitForFrame(kShowTimeoutMs)) << "the wizard did not open";
  for (WizardPage page : {WizardPage::Welcome, WizardPage::Agreement, WizardPage::Folder, WizardPage::Group,
                          WizardPage::Ready}) {
    ASSERT_TRUE(wizard.WaitForPage(page, kShowTimeoutMs)) << "expected the page " << page;
    ASSERT_TRUE(wizard.ClickFrameButton(IDOK));
  }
  const DWORD start = GetTickCount();
  while (wizard.GetFrameControl(IDOK).m_strText != "&Finish >" || !wizard.GetFrameControl(IDOK).m_bEnabled) {
    ASSERT_LT(GetTickCount() - start, kEndTimeoutMs) << "the installation did not end";
    Sleep(50);
  }
  ASSERT_TRUE(wizard.ClickFrameButton(IDOK));
}

class SetupFlowTest : public SilentSetupFixture {
 protected:
  // An installation of the stand-in's version, as a silent setup leaves it.
  void InstallEarlierVersion(const char* version) {
    SetupFolderContents contents;
    contents.m_strVersion = version;
    ASSERT_TRUE(m_earlier.Make(contents));
    ASSERT_EQ(0u, RunSilently(m_earlier, "-s"));
    ASSERT_EQ(GetDefaultInstallDir(), ReadMachineValue(kProductKeyPath, "Path"));
  }

  // Asked once setup has ended: a page it opened has its recorder started.
  bool NoPageOpened() const {
    EXPECT_TRUE(m_pages.WaitUntilSettled(kEndTimeoutMs)) << "a page recorder did not end";
    return m_pages.GetPages().empty();
  }

  CSetupFolder m_earlier;
};

}  // namespace

// A first silent installation goes to the default folder for all users,
// shows nothing, opens no page, and ends with 0.
TEST_F(SetupFlowTest, SilentFirstInstallationForAllUsers) {
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  EXPECT_EQ(0u, RunSilently(setup, "-s"));

  const CString folder = GetDefaultInstallDir();
  EXPECT_EQ(ReadFileBytes(setup.PathOf("TslyCap6.exe")), ReadFileBytes(folder + "\\TslyCap6.exe"));
  EXPECT_EQ("Tessaly 6 read me.\r\n", ReadFileBytes(folder + "\\readme.txt"));
  EXPECT_TRUE(PathExists(folder + "\\TslUnInst.log"));
  EXPECT_EQ(folder, ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_EQ("B", ReadMachineValue(kProductKeyPath, "AllUsers").Str());
  EXPECT_TRUE(PathExists(ReadShellFolder(true, "Programs") + "\\Tessaly 6\\Tessaly 6.lnk"));
  EXPECT_FALSE(PathExists(ReadShellFolder(false, "Programs") + "\\Tessaly 6"));
  EXPECT_TRUE(NoPageOpened()) << m_pages.GetPages().front().Str();
}

// "-instdir" names the install folder when something of that name exists;
// its one trailing separator goes. The option itself is case-sensitive.
struct InstallDirCase {
  const char* m_pszTestName;
  const char* m_pszArguments;  // "<dir>" stands for an existing empty folder
  bool m_bIntoGivenFolder;
};

std::ostream& operator<<(std::ostream& out, const InstallDirCase& c) { return out << c.m_pszArguments; }

class InstallDirOptionTest : public SetupFlowTest, public testing::WithParamInterface<InstallDirCase> {};

TEST_P(InstallDirOptionTest, ChoosesTheInstallFolder) {
  const InstallDirCase& param = GetParam();
  CScratchFolder target;
  ASSERT_TRUE(target.IsValid());
  m_cleanup.AddInstallFolder(target.GetPath());
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  CString arguments = param.m_pszArguments;
  arguments.Replace("<dir>", target.GetPath());

  EXPECT_EQ(0u, RunSilently(setup, arguments));

  const CString expected = param.m_bIntoGivenFolder ? target.GetPath() : GetDefaultInstallDir();
  const CString other = param.m_bIntoGivenFolder ? GetDefaultInstallDir() : target.GetPath();
  EXPECT_EQ(expected, ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_TRUE(PathExists(expected + "\\TslyCap6.exe"));
  EXPECT_FALSE(PathExists(other + "\\TslyCap6.exe"));
}

INSTANTIATE_TEST_SUITE_P(
    SetupFlow, InstallDirOptionTest,
    testing::Values(InstallDirCase{"Plain", "-s -instdir \"<dir>\"", true},
                    InstallDirCase{"TrailingBackslash", "-instdir \"<dir>\\\\\" -s", true},
                    InstallDirCase{"TrailingSlash", "-instdir \"<dir>/\" -s", true},
                    InstallDirCase{"LastOneCounts", "-instdir \"<dir>\\nothing\" -s -instdir \"<dir>\"", true},
                    InstallDirCase{"MissingFolder", "-s -instdir \"<dir>\\nothing\"", false},
                    InstallDirCase{"NoFolderAfterIt", "-s -instdir", false},
                    InstallDirCase{"Capitals", "-s -INSTDIR \"<dir>\"", false}),
    [](const testing::TestParamInfo<InstallDirCase>& info) { return std::string(info.param.m_pszTestName); });

// "-runafter" starts the installed application after a silent setup.
TEST_F(SetupFlowTest, RunAfterStartsTheInstalledApplication) {
  EndProcesses(FindProcesses("TslyCap6.exe"));
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  EXPECT_EQ(0u, RunSilently(setup, "-s -RunAfter"));

  // Setup started it before it ended.
  const std::vector<DWORD> started = FindProcesses("TslyCap6.exe");
  EXPECT_EQ(1u, started.size()) << "the application did not start once";
  EndProcesses(started);
}

TEST_F(SetupFlowTest, WithoutRunAfterTheApplicationStaysClosed) {
  EndProcesses(FindProcesses("TslyCap6.exe"));
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  EXPECT_EQ(0u, RunSilently(setup, "-s"));
  // Setup has ended: an application that it started would be running now.
  EXPECT_TRUE(FindProcesses("TslyCap6.exe").empty());
}

// Over an installed version that is not older, setup asks first; No stops it
// with nothing changed.
struct QuestionCase {
  const char* m_pszTestName;
  const char* m_pszInstalled;
  const char* m_pszIncoming;
  const char* m_pszText;
};

std::ostream& operator<<(std::ostream& out, const QuestionCase& c) { return out << c.m_pszTestName; }

class VersionQuestionTest : public SetupFlowTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(VersionQuestionTest, AsksAndNoStopsWithNothingChanged) {
  const QuestionCase& param = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion(param.m_pszInstalled));
  const FolderSnapshot before = TakeSnapshot(GetDefaultInstallDir());
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_strVersion = param.m_pszIncoming;
  ASSERT_TRUE(setup.Make(contents));

  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, ""));
  HWND box = WaitForMessageBox(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no question came";
  const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ("Tessaly Setup", content.m_strTitle.Str());
  EXPECT_EQ(param.m_pszText, content.m_strText.Str());
  EXPECT_EQ((std::vector<int>{IDYES, IDNO}), content.GetButtonIds());
  EXPECT_EQ(BoxIcon::Question, content.m_icon);

  ASSERT_TRUE(PressButton(box, IDNO, kEndTimeoutMs));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(1602u, process.GetExitCode());
  EXPECT_EQ(before, TakeSnapshot(GetDefaultInstallDir())) << "the installation changed";
  EXPECT_TRUE(NoPageOpened());
}

INSTANTIATE_TEST_SUITE_P(
    SetupFlow, VersionQuestionTest,
    testing::Values(
        QuestionCase{"SameVersion", "6.2.1.0", "6.2.1.0",
                     "Tessaly ver. 6.02.01.00 is already installed on this machine.\n\nWould you like to run this "
                     "setup again to select different options or repair the files?"},
        QuestionCase{"OlderVersion", "6.20.1.0", "6.2.1.3",
                     "Tessaly v. 6.20.01.00 is already installed on this machine. You are trying to install an older "
                     "version 6.02.01.03 .\n\nDo you still want to continue?"},
        // Two digits a part: 6.100 carries into 7.0.
        QuestionCase{"CarryMakesEqual", "7.0.0.0", "6.100.0.0",
                     "Tessaly ver. 6.100.00.00 is already installed on this machine.\n\nWould you like to run this "
                     "setup again to select different options or repair the files?"}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.m_pszTestName); });

// Yes to the question goes on to the wizard; the wizard's Cancel, confirmed,
// stops setup as the user's decision.
TEST_F(SetupFlowTest, YesToTheSameVersionOpensTheWizard) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.2.1.0"));
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, ""));
  HWND question = WaitForMessageBox(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, question);
  ASSERT_TRUE(PressButton(question, IDYES, kEndTimeoutMs));

  HWND wizard = WaitForWizard(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, wizard) << "the wizard did not open";
  PostMessageA(GetDlgItem(wizard, IDCANCEL), BM_CLICK, 0, 0);
  HWND cancel = WaitForBoxBeside(process, wizard, kShowTimeoutMs);
  ASSERT_NE(nullptr, cancel) << "Cancel asked nothing";
  EXPECT_EQ("Do you really want to cancel Tessaly setup?", ReadMessageBox(cancel, kPaintTimeoutMs).m_strText.Str());
  ASSERT_TRUE(PressButton(cancel, IDYES, kEndTimeoutMs));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(1602u, process.GetExitCode());
  EXPECT_TRUE(NoPageOpened());
}

// Over an older version no question comes: the wizard opens at once.
TEST_F(SetupFlowTest, UpgradeOpensTheWizardWithoutQuestion) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.1.0.0"));
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, ""));
  HWND wizard = WaitForWizard(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, wizard) << "the wizard did not open";
  EXPECT_EQ(nullptr, WaitForBoxBeside(process, wizard, 500)) << "a question came";
  process.Terminate();
}

// Without version information on either side both read 0.0.0.0: the same
// version's question first, then the damaged-setup end.
TEST_F(SetupFlowTest, NeitherVersionKnownAsksThenRefuses) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.2.1.0"));
  ASSERT_TRUE(CopyFileA(GetStandInPath("noversion"), GetDefaultInstallDir() + "\\TslyCap6.exe", FALSE));
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_strVersion = "noversion";
  ASSERT_TRUE(setup.Make(contents));
  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, ""));

  HWND question = WaitForMessageBox(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, question);
  EXPECT_EQ(
      "Tessaly ver. 0.00.00.00 is already installed on this machine.\n\nWould you like to run this setup again to "
      "select different options or repair the files?",
      ReadMessageBox(question, kPaintTimeoutMs).m_strText.Str());
  ASSERT_TRUE(PressButton(question, IDYES, kEndTimeoutMs));
  HWND damaged = WaitForMessageBox(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, damaged);
  EXPECT_EQ(0, ReadMessageBox(damaged, kPaintTimeoutMs).m_strText.Find("This setup files are damaged"));
  ASSERT_TRUE(PressButton(damaged, IDOK, kEndTimeoutMs));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(1u, process.GetExitCode());
}

// A silent setup asks nothing over the same or a newer version: it is an
// upgrade, and the files of this setup replace the installed ones.
TEST_F(SetupFlowTest, SilentSetupOverNewerVersionReplacesItWithoutAsking) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("7.0.0.0"));
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_strVersion = "6.2.1.3";
  ASSERT_TRUE(setup.Make(contents));
  EXPECT_EQ(0u, RunSilently(setup, "-S"));
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.3")), ReadFileBytes(GetDefaultInstallDir() + "\\TslyCap6.exe"));
  EXPECT_TRUE(NoPageOpened());
}

// An upgrade keeps the program group of the earlier installation, read from
// its install log: the last link below Programs that is not in Startup.
TEST_F(SetupFlowTest, UpgradeKeepsTheEarlierProgramGroup) {
  const CString programs = ReadShellFolder(true, "Programs");
  const CString startup = ReadShellFolder(true, "Startup");
  ASSERT_FALSE(programs.IsEmpty());
  ASSERT_FALSE(startup.IsEmpty());
  m_cleanup.AddGroup("Corvantis\\Capture");
  m_cleanup.AddGroup("Old Tools");
  CScratchFolder earlier;
  ASSERT_TRUE(earlier.IsValid());
  m_cleanup.AddInstallFolder(earlier.GetPath());
  ASSERT_TRUE(earlier.CopyIn(GetStandInPath("6.1.0.0"), "TslyCap6.exe"));
  ASSERT_TRUE(WriteFileBytes(earlier.GetPathOf("TslUnInst.log"),
                             "File Copy: TslyCap6.exe\r\n\r\n"
                             "Shell Link: " + programs.Str() + "\\Old Tools\\Tessaly 6.lnk\r\n"
                             "Shell Link: " + programs.Str() + "\\Corvantis\\Capture\\Tessaly 6.lnk\r\n"
                             "Shell Link: " + startup.Str() + "\\Tessaly 6.lnk\r\n"));
  ASSERT_TRUE(WriteProductValue("Path", earlier.GetPath()));
  ASSERT_TRUE(WriteProductValue("AllUsers", "B"));
  // The earlier installation's links, as it left them.
  const CString oldLink = programs + "\\Old Tools\\Tessaly 6.lnk";
  const CString groupLink = programs + "\\Corvantis\\Capture\\Tessaly 6.lnk";
  ASSERT_TRUE(MakeFolders(programs + "\\Old Tools") && WriteFileBytes(oldLink, "old link"));
  ASSERT_TRUE(MakeFolders(programs + "\\Corvantis\\Capture") && WriteFileBytes(groupLink, "old link"));

  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  EXPECT_EQ(0u, RunSilently(setup, "-s"));

  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.0")), ReadFileBytes(earlier.GetPathOf("TslyCap6.exe")));
  EXPECT_TRUE(PathExists(groupLink));
  EXPECT_NE("old link", ReadFileBytes(groupLink)) << "the group's link was not made anew";
  EXPECT_FALSE(PathExists(programs + "\\Tessaly 6")) << "the default group was made";
  EXPECT_FALSE(PathExists(oldLink)) << "the earlier installation's link stayed";
}

// The exit status tells an installation that could not place every file.
TEST_F(SetupFlowTest, MissingPackageFileEndsWith1603) {
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Copy: TslyHook.dll");
  ASSERT_TRUE(setup.Make(contents));
  EXPECT_EQ(1603u, RunSilently(setup, "-s"));
  // A first installation takes back what went in: nothing is found installed.
  EXPECT_FALSE(PathExists(GetDefaultInstallDir() + "\\TslyCap6.exe"));
  EXPECT_EQ("<missing>", ReadMachineValue(kProductKeyPath, "Path").Str());
}

// ... and one that finishes at the next restart of Windows.
TEST_F(SetupFlowTest, FileInUseEndsWith3010) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.2.1.0"));
  const CString readme = GetDefaultInstallDir() + "\\readme.txt";
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_files = {{"readme.txt", "Tessaly 6.2 read me.\r\n"}};
  ASSERT_TRUE(setup.Make(contents));
  {
    // Held without any sharing: it can be neither replaced nor renamed now.
    UniqueHandle held(CreateFileA(readme, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Get() != INVALID_HANDLE_VALUE);
    EXPECT_EQ(3010u, RunSilently(setup, "-s"));
  }
  EXPECT_EQ("Tessaly 6.2 read me.\r\n", ReadFileBytes(readme + ".new"));
  const std::vector<PendingOperation> pending = ReadPendingOperations();
  RemovePendingOperationsUnder(GetDefaultInstallDir().Str());
  EXPECT_NE(pending.end(), std::find(pending.begin(), pending.end(), PendingOperation{(readme + ".new").Str(), readme.Str()}));
}

// The page opened at the end: after an upgrade "installed.asp" whatever the
// web shortcut holds; after a repeated setup of the same version none. The
// wizard's unticked "Run Tessaly" outweighs "-runafter".
TEST_F(SetupFlowTest, UpgradeThroughTheWizardOpensTheInstalledPage) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.1.0.0"));
  EndProcesses(FindProcesses("TslyCap6.exe"));
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_homePage = std::string("[InternetShortcut]\r\nURL=http://www.corvantis.com/?ref=upgrade\r\n");
  ASSERT_TRUE(setup.Make(contents));
  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, "-runafter"));
  ASSERT_NO_FATAL_FAILURE(ClickThroughTheWizard(process));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(0u, process.GetExitCode());
  ASSERT_TRUE(m_pages.WaitForPages(1, kEndTimeoutMs)) << "no page opened";
  EXPECT_EQ((std::vector<CString>{"http://www.corvantis.com/tspro/installed.asp"}), m_pages.GetPages());
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.0")), ReadFileBytes(GetDefaultInstallDir() + "\\TslyCap6.exe"));
  EXPECT_TRUE(FindProcesses("TslyCap6.exe").empty()) << "the application started";
}

TEST_F(SetupFlowTest, SameVersionAgainThroughTheWizardOpensNoPage) {
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.2.1.0"));
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_homePage = std::string("[InternetShortcut]\r\nURL=http://www.corvantis.com/?ref=again\r\n");
  ASSERT_TRUE(setup.Make(contents));
  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, ""));
  HWND question = WaitForMessageBox(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, question);
  ASSERT_TRUE(PressButton(question, IDYES, kEndTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(ClickThroughTheWizard(process));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(0u, process.GetExitCode());
  EXPECT_TRUE(NoPageOpened()) << m_pages.GetPages().front().Str();
  EXPECT_TRUE(PathExists(GetDefaultInstallDir() + "\\HomePage.url"));
}

// ---------------------------------------------------------------------------
// A silent setup run by a standard user, whose process holds no
// administrator rights: an installation for all users is refused before
// anything is installed; one for the current user goes on as ever.

namespace {

struct StandardUserCase {
  const char* m_pszTestName;
  const char* m_pszEarlierAllUsers;  // the earlier installation's "AllUsers"; null: none
  const char* m_pszArguments;
  DWORD m_nExitStatus;
};

std::ostream& operator<<(std::ostream& out, const StandardUserCase& c) { return out << c.m_pszTestName; }

class StandardUserSilentTest : public SetupFlowTest, public testing::WithParamInterface<StandardUserCase> {};

TEST_P(StandardUserSilentTest, InstallsOnlyWhatTheUserMayInstall) {
  const StandardUserCase& c = GetParam();
  if (c.m_pszEarlierAllUsers != nullptr) {
    ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.1.0.0"));
    ASSERT_TRUE(WriteProductValue("AllUsers", c.m_pszEarlierAllUsers));
  }
  const CString installed = GetDefaultInstallDir() + "\\TslyCap6.exe";
  const std::string before = ReadFileBytes(installed);

  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_strSetupProgram = GetBuiltStandardUserSetupPath();
  contents.m_strVersion = "6.2.1.3";
  ASSERT_TRUE(setup.Make(contents));
  EXPECT_EQ(c.m_nExitStatus, RunSilently(setup, c.m_pszArguments));

  if (c.m_nExitStatus == 0) {
    EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.3")), ReadFileBytes(installed));
  } else {
    EXPECT_EQ(before, ReadFileBytes(installed)) << "the installation changed";
    if (c.m_pszEarlierAllUsers == nullptr) {
      EXPECT_FALSE(PathExists(GetDefaultInstallDir()));
      EXPECT_EQ("<missing>", ReadMachineValue(kProductKeyPath, "Path").Str());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Setup, StandardUserSilentTest,
    testing::Values(
        // A first silent installation is one for all users.
        StandardUserCase{"FirstInstallationIsRefused", nullptr, "-s", 740},
        StandardUserCase{"UpgradeForTheCurrentUserGoesOn", "A", "-s", 0},
        StandardUserCase{"UpgradeForAllUsersIsRefused", "B", "-s", 740}),
    [](const testing::TestParamInfo<StandardUserCase>& info) { return std::string(info.param.m_pszTestName); });

}  // namespace

// ---------------------------------------------------------------------------
// The earlier installation's "AllUsers" decides the scope of an upgrade: "B"
// is all users; "A", a missing value and any other text the current user,
// whatever "-allusers" says.

namespace {

bool DeleteProductValue(const char* name) {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive()) !=
      ERROR_SUCCESS)
    return false;
  return RegDeleteValueA(key.Get(), name) == ERROR_SUCCESS;
}

struct AllUsersReadingCase {
  const char* m_pszTestName;
  const char* m_pszEarlier;  // null: the value is missing
  bool m_bForAllUsers;
};

std::ostream& operator<<(std::ostream& out, const AllUsersReadingCase& c) { return out << c.m_pszTestName; }

class AllUsersReadingTest : public SetupFlowTest, public testing::WithParamInterface<AllUsersReadingCase> {};

TEST_P(AllUsersReadingTest, EarlierValueDecidesTheScope) {
  const AllUsersReadingCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(InstallEarlierVersion("6.1.0.0"));
  if (c.m_pszEarlier != nullptr)
    ASSERT_TRUE(WriteProductValue("AllUsers", c.m_pszEarlier));
  else
    ASSERT_TRUE(DeleteProductValue("AllUsers"));

  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  EXPECT_EQ(0u, RunSilently(setup, "-s -allusers"));

  EXPECT_EQ(c.m_bForAllUsers ? "B" : "A", ReadMachineValue(kProductKeyPath, "AllUsers").Str());
  EXPECT_TRUE(PathExists(ReadShellFolder(c.m_bForAllUsers, "Programs") + "\\Tessaly 6\\Tessaly 6.lnk"));
  // The new installation's shortcuts lie in its own scope's folders alone.
  const CString otherPrograms = ReadShellFolder(!c.m_bForAllUsers, "Programs");
  const std::string log = ReadFileBytes(GetDefaultInstallDir() + "\\TslUnInst.log");
  EXPECT_NE(std::string::npos, log.find("Shell Link: " + ReadShellFolder(c.m_bForAllUsers, "Programs").Str()));
  EXPECT_EQ(std::string::npos, log.find("Shell Link: " + otherPrograms.Str())) << log;
  // The earlier installation (made for all users here) leaves its group to
  // the clean-up unless its registration gives it another scope: one for the
  // current user ("A") owns no all-users folder, and its log's records there
  // are not followed.
  const bool registeredForTheUser = c.m_pszEarlier != nullptr && std::string(c.m_pszEarlier) == "A";
  EXPECT_EQ(registeredForTheUser, PathExists(otherPrograms + "\\Tessaly 6\\Tessaly 6.lnk"));
}

INSTANTIATE_TEST_SUITE_P(
    SetupFlow, AllUsersReadingTest,
    testing::Values(AllUsersReadingCase{"B", "B", true}, AllUsersReadingCase{"A", "A", false},
                    AllUsersReadingCase{"Missing", nullptr, false}, AllUsersReadingCase{"LowerCaseB", "b", false},
                    AllUsersReadingCase{"Other", "Yes", false}),
    [](const testing::TestParamInfo<AllUsersReadingCase>& info) { return std::string(info.param.m_pszTestName); });

// The installed application is started by its full name, quoted: a program
// planted where a blank in the install folder's path would cut the name
// short is never started in its place.
TEST_F(SetupFlowTest, RunAfterStartsTheApplicationByItsQuotedFullName) {
  EndProcesses(FindProcesses("TslyCap6.exe"));
  EndProcesses(FindProcesses("Tessaly.exe"));
  CScratchFolder base;
  ASSERT_TRUE(base.IsValid());
  const CString installDir = base.GetPathOf("Tessaly App");
  ASSERT_TRUE(CreateDirectoryA(installDir, nullptr));
  m_cleanup.AddInstallFolder(installDir);
  ASSERT_TRUE(CopyFileA(GetStandInPath("6.1.0.0"), base.GetPathOf("Tessaly.exe"), FALSE));
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));

  EXPECT_EQ(0u, RunSilently(setup, CString("-s -runafter -instdir \"") + installDir + "\""));

  const std::vector<DWORD> planted = FindProcesses("Tessaly.exe");
  EXPECT_TRUE(planted.empty()) << "the program planted beside the install folder was started";
  EndProcesses(planted);
  const std::vector<DWORD> started = FindProcesses("TslyCap6.exe");
  ASSERT_EQ(1u, started.size()) << "the application did not start once";
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, started.front()));
  char image[MAX_PATH] = "";
  EXPECT_TRUE(process.IsValid() && GetModuleFileNameExA(process.Get(), nullptr, image, sizeof image) > 0);
  EXPECT_EQ(0, lstrcmpiA(installDir + "\\TslyCap6.exe", image)) << image;
  EndProcesses(started);
}

}  // namespace
