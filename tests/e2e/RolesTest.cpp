// The three roles of setup.exe, chosen by its file name and command line:
// a copy of the built program is started as a person would start it, in a
// folder of its own, and what it shows and how it ends is watched.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UninstallStages.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;

const char kConfirmTitle[] = "Tessaly Setup";
const char kConfirmText[] = "This will completely uninstall Tessaly 6.\nDo you want to continue?";

// A start of setup.exe: the name of its copy (subfolders allowed) and the
// arguments after the program path. In the arguments "<self>" stands for the
// copy's own full path and "<folder>" for the test's folder.
struct StartCase {
  const char* m_pszTestName;
  const char* m_pszProgram;
  const char* m_pszArguments;
};

std::ostream& operator<<(std::ostream& out, const StartCase& start) {
  return out << start.m_pszProgram << " " << start.m_pszArguments;
}

std::string NameOf(const testing::TestParamInfo<StartCase>& info) { return info.param.m_pszTestName; }

class RolesFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    ASSERT_TRUE(CleanProductKeys(kMachineVendorKey)) << "HKLM\\SOFTWARE\\Corvantis (32-bit view) could not be removed";
  }

  CString ProgramPath(const char* program) const { return m_folder.GetPathOf(program); }

  // Copies setup.exe under the case's name and starts it in its folder.
  void StartCopy(const StartCase& start) {
    const CString program = ProgramPath(start.m_pszProgram);
    ASSERT_TRUE(m_folder.CopyIn(GetBuiltSetupPath(), start.m_pszProgram)) << GetBuiltSetupPath().Str();
    CString arguments = start.m_pszArguments;
    arguments.Replace("<self>", program);
    arguments.Replace("<folder>", m_folder.GetPath());
    const CString folder = program.Left(program.ReverseFind('\\'));
    ASSERT_TRUE(m_process.Start(program, arguments, folder)) << "error " << m_process.GetStartError();
  }

  void ExpectEndedWithStatus(DWORD status) {
    ASSERT_TRUE(m_process.WaitForExit(kEndTimeoutMs)) << "the program did not end";
    EXPECT_EQ(status, m_process.GetExitCode());
  }

  // The temporary copy deletes the uninstaller it was told about; true when
  // that file went in time.
  static bool WaitUntilGone(const CString& path) {
    for (DWORD waited = 0; waited < kEndTimeoutMs; waited += 100, Sleep(100))
      if (!PathExists(path)) return true;
    return false;
  }

  CScratchFolder m_folder;
  CTestProcess m_process;
};

class RolesTest : public RolesFixture, public testing::WithParamInterface<StartCase> {};

// ---------------------------------------------------------------------------
// Uninstaller: every start not recognised as setup or temporary copy asks
// string 6 first; No ends the program with nothing changed.

class UninstallerStartTest : public RolesTest {};

TEST_P(UninstallerStartTest, AsksConfirmationAndNoChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  const FolderSnapshot before = TakeSnapshot(m_folder.GetPath());

  HWND box = WaitForMessageBox(m_process, kShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no confirmation box appeared";
  EXPECT_EQ(1u, FindMessageBoxes(m_process.GetId()).size());
  const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ(kConfirmTitle, content.m_strTitle.Str());
  EXPECT_EQ(kConfirmText, content.m_strText.Str());
  EXPECT_EQ((std::vector<int>{IDYES, IDNO}), content.GetButtonIds());
  EXPECT_EQ((std::vector<CString>{"Yes", "No"}), content.GetButtonCaptions());
  EXPECT_EQ(BoxIcon::Exclamation, content.m_icon);
  EXPECT_EQ(IDNO, content.m_nDefaultId);

  ASSERT_TRUE(PressButton(box, IDNO, kEndTimeoutMs)) << "the box stayed after No";
  // The user stopped it.
  ExpectEndedWithStatus(1602);
  EXPECT_EQ(before, TakeSnapshot(m_folder.GetPath())) << "the folder changed";
  EXPECT_FALSE(AnyProductKeyLeft(kMachineVendorKey)) << "HKLM\\SOFTWARE\\Corvantis appeared";
}

INSTANTIATE_TEST_SUITE_P(
    Roles, UninstallerStartTest,
    testing::Values(
        StartCase{"InstalledName", "TslUnInst.exe", ""},
        StartCase{"InstallSecondArgument", "TslUnInst.exe", "x -install"},
        StartCase{"DelselfInCapitals", "TslUnInst.exe", "-DELSELF \"<self>\""},
        StartCase{"DelselfWithoutPath", "TslUnInst.exe", "-delself"},
        StartCase{"DelselfSecondArgument", "TslUnInst.exe", "x -delself \"<self>\""},
        StartCase{"UnknownArgumentsIgnored", "TslUnInst.exe", "-x /y --silent -instdir"},
        StartCase{"SlashSIsNotSilent", "TslUnInst.exe", "/s"},
        StartCase{"LongerOptionIsNotSilent", "TslUnInst.exe", "-silent -ss"},
        StartCase{"SetupWithoutDotExe", "setup_exe.exe", ""},
        StartCase{"SetupExeNotInPath", "setup\\exe.exe", ""}),
    NameOf);

// ---------------------------------------------------------------------------
// "-s" in any case and position: the uninstaller shows nothing, hands over
// to its temporary copy and ends with 0; the copy deletes the uninstaller.

class SilentStartTest : public RolesTest {};

TEST_P(SilentStartTest, ShowsNothingAndHandsOver) {
  // An installed uninstaller lies beside its install log.
  ASSERT_TRUE(WriteFileBytes(m_folder.GetPathOf("TslUnInst.log"), ""));
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  // The copy is held from the moment it appears: a short removal may end
  // it soon after the first stage, before a busy machine lets the test look.
  // It works on after the first stage has gone; the next test must not meet it.
  uninstall_e2e::CChildProcess copy;
  ASSERT_TRUE(copy.Find(m_process.GetId(), "uni", kShowTimeoutMs)) << "no temporary copy started";
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(m_process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ExpectEndedWithStatus(0);
  EXPECT_TRUE(WaitUntilGone(ProgramPath(GetParam().m_pszProgram))) << "the temporary copy did not remove it";
  ASSERT_TRUE(copy.WaitForExit(kEndTimeoutMs)) << "the temporary copy did not end";
  EXPECT_EQ(0u, copy.GetExitCode());
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SilentStartTest,
    testing::Values(
        StartCase{"UninstallerLowerCase", "TslUnInst.exe", "-s"},
        StartCase{"UninstallerCapital", "TslUnInst.exe", "-S"},
        StartCase{"UninstallerLastArgument", "TslUnInst.exe", "x y -S"},
        StartCase{"UninstallerAfterSlashS", "TslUnInst.exe", "/s -s"}),
    NameOf);

// ---------------------------------------------------------------------------
// Setup mode: "setup.exe" anywhere in the lower-cased program path, or
// "-install" first in any case. No uninstall confirmation: the setup flow
// runs, and in a folder without the package it ends with the damaged-setup
// message (also when silent) and status 1.

class SetupStartTest : public RolesTest {};

TEST_P(SetupStartTest, RunsSetupWithoutConfirmation) {
  CPageRecorder pages(m_folder.GetPathOf("pages.txt"));
  ASSERT_TRUE(pages.IsActive());
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  HWND box = WaitForMessageBox(m_process, kShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "setup showed nothing";
  const CString text = ReadMessageBox(box, kPaintTimeoutMs).m_strText;
  EXPECT_EQ(0, text.Find("This setup files are damaged, installation aborted.")) << text.Str();
  ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
  ExpectEndedWithStatus(1);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SetupStartTest,
    testing::Values(
        StartCase{"UpperCaseName", "SETUP.EXE", ""},
        StartCase{"MixedCaseName", "Setup.exe", ""},
        StartCase{"LongerName", "mysetup.exe", ""},
        StartCase{"NameWithinLongerName", "tessaly-setup.exe.bak.exe", ""},
        StartCase{"FolderName", "a.setup.exe.d\\prog.exe", ""},
        StartCase{"FolderNameInCapitals", "Disk1.SETUP.EXE\\prog.exe", ""},
        StartCase{"InstallFirst", "TslUnInst.exe", "-install"},
        StartCase{"InstallFirstInCapitals", "TslUnInst.exe", "-INSTALL x"},
        StartCase{"UnknownArgumentsIgnored", "setup.exe", "-x /y -delself"},
        StartCase{"Silent", "setup.exe", "-s"},
        StartCase{"InstallFirstSilent", "TslUnInst.exe", "-install -S"}),
    NameOf);

// ---------------------------------------------------------------------------
// Temporary uninstaller copy: "-delself" exactly, first, with a path after
// it. It asks nothing, deletes the uninstaller it is told about, and ends
// with status 0: silently, or after string 20.

class RemovalStageStartTest : public RolesTest {};

TEST_P(RemovalStageStartTest, RemovesWithoutConfirmation) {
  const CString uninstaller = m_folder.GetPathOf("app\\TslUnInst.exe");
  ASSERT_TRUE(m_folder.CopyIn(GetBuiltSetupPath(), "app\\TslUnInst.exe"));
  ASSERT_TRUE(WriteFileBytes(m_folder.GetPathOf("app\\TslUnInst.log"), "File Copy: TslyCap6.exe\r\n"));
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  if (CString(GetParam().m_pszArguments).Find("-s") >= 0) {
    CString shown;
    EXPECT_TRUE(WaitForExitShowingNothing(m_process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  } else {
    HWND box = WaitForMessageBox(m_process, kShowTimeoutMs);
    ASSERT_NE(nullptr, box) << "no closing message";
    const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
    EXPECT_EQ("Tessaly 6 has been completely uninstalled from this computer.", content.m_strText.Str());
    EXPECT_EQ(kConfirmTitle, content.m_strTitle.Str());
    ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
  }
  ExpectEndedWithStatus(0);
  EXPECT_FALSE(PathExists(uninstaller));
}

// The installed uninstaller that the copy is told about lies in "app".
INSTANTIATE_TEST_SUITE_P(
    Roles, RemovalStageStartTest,
    testing::Values(
        StartCase{"TemporaryName", "temp\\uni1A2B.tmp", "-delself \"<folder>\\app\\TslUnInst.exe\" -s"},
        StartCase{"UninstallerName", "TslUnInst.exe", "-delself \"<folder>\\app\\TslUnInst.exe\" -s"},
        StartCase{"SetupName", "setup.exe", "-delself \"<folder>\\app\\TslUnInst.exe\" -s"},
        StartCase{"NotSilent", "temp\\uni1A2B.tmp", "-delself \"<folder>\\app\\TslUnInst.exe\""}),
    NameOf);

// ---------------------------------------------------------------------------
// The copy acts only for an installation's own uninstaller: a local
// "TslUnInst.exe" beside its install log, and the registered one while a
// registration is left. Anything else, started by hand, touches nothing.
// The uninstaller's file itself may be gone: a removal ended after deleting
// it is finished by starting the copy again.

struct StageTargetCase {
  const char* m_pszTestName;
  const char* m_pszPath;        // the path given after "-delself"; "<folder>" as above
  bool m_bUninstaller;          // app\TslUnInst.exe is there
  bool m_bLog;                  // app\TslUnInst.log is there
  const char* m_pszRegistered;  // the registration's "Path", or null for none
  bool m_bRemoves;
};

std::ostream& operator<<(std::ostream& out, const StageTargetCase& c) { return out << c.m_pszTestName; }

class RemovalStageTargetTest : public RolesFixture, public testing::WithParamInterface<StageTargetCase> {
 protected:
  void TearDown() override { CleanProductKeys(kMachineVendorKey); }
};

TEST_P(RemovalStageTargetTest, ActsOnlyForAnInstallationsOwnUninstaller) {
  const StageTargetCase& c = GetParam();
  ASSERT_TRUE(MakeFolders(m_folder.GetPathOf("app")));
  ASSERT_TRUE(WriteFileBytes(m_folder.GetPathOf("app\\TslyCap6.exe"), "program"));
  ASSERT_TRUE(WriteFileBytes(m_folder.GetPathOf("app\\setup.exe"), "other"));
  if (c.m_bUninstaller) ASSERT_TRUE(m_folder.CopyIn(GetBuiltSetupPath(), "app\\TslUnInst.exe"));
  if (c.m_bLog)
    ASSERT_TRUE(WriteFileBytes(m_folder.GetPathOf("app\\TslUnInst.log"), "File Copy: TslyCap6.exe\r\n"));
  if (c.m_pszRegistered != nullptr) {
    CString registered = c.m_pszRegistered;
    registered.Replace("<folder>", m_folder.GetPath());
    ASSERT_TRUE(registry32::SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6", "Path", registered.Str()));
  }
  const FolderSnapshot before = TakeSnapshot(m_folder.GetPathOf("app"));

  CString arguments = CString("-delself \"") + c.m_pszPath + "\" -s";
  ASSERT_NO_FATAL_FAILURE(StartCopy(StartCase{c.m_pszTestName, "temp\\uni1A2B.tmp", arguments}));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(m_process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  if (c.m_bRemoves) {
    ExpectEndedWithStatus(0);
    EXPECT_FALSE(PathExists(m_folder.GetPathOf("app\\TslyCap6.exe")));
    EXPECT_FALSE(PathExists(m_folder.GetPathOf("app\\TslUnInst.log")));
    EXPECT_FALSE(PathExists(m_folder.GetPathOf("app\\TslUnInst.exe")));
  } else {
    ExpectEndedWithStatus(1603);
    EXPECT_EQ(before, TakeSnapshot(m_folder.GetPathOf("app")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roles, RemovalStageTargetTest,
    testing::Values(
        StageTargetCase{"RegisteredUninstaller", "<folder>\\app\\TslUnInst.exe", true, true, "<folder>\\app", true},
        StageTargetCase{"UnregisteredBesideItsLog", "<folder>\\APP\\tslUNINST.EXE", true, true, nullptr, true},
        StageTargetCase{"UninstallerAlreadyGone", "<folder>\\app\\TslUnInst.exe", false, true, "<folder>\\app", true},
        StageTargetCase{"FolderWithoutAnInstallLog", "<folder>\\app\\TslUnInst.exe", true, false, nullptr, false},
        StageTargetCase{"AnotherProgramBesideTheLog", "<folder>\\app\\setup.exe", true, true, nullptr, false},
        StageTargetCase{"NotTheRegisteredInstallation", "<folder>\\app\\TslUnInst.exe", true, true,
                        "<folder>\\other", false},
        StageTargetCase{"ClimbingPath", "<folder>\\temp\\..\\app\\TslUnInst.exe", true, true, nullptr, false},
        StageTargetCase{"Share", "\\\\127.0.0.1\\c$\\app\\TslUnInst.exe", true, true, nullptr, false},
        StageTargetCase{"DevicePath", "\\\\?\\<folder>\\app\\TslUnInst.exe", true, true, nullptr, false}),
    [](const testing::TestParamInfo<StageTargetCase>& info) { return std::string(info.param.m_pszTestName); });

}  // namespace
