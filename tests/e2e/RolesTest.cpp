// The three roles of setup.exe, chosen by its file name and command line:
// a copy of the built program is started as a person would start it, in a
// folder of its own, and what it shows and how it ends is watched.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/ProductRegistry.h"
#include "tests/e2e/ScratchFolder.h"
#include "tests/e2e/TestProcess.h"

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

class RolesTest : public testing::TestWithParam<StartCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    ASSERT_TRUE(RemoveVendorKey()) << "HKLM\\SOFTWARE\\Corvantis (32-bit view) could not be removed";
  }

  CString ProgramPath(const char* program) const { return m_folder.PathOf(program); }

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

  void ExpectEndedWithStatus0() {
    ASSERT_TRUE(m_process.WaitForExit(kEndTimeoutMs)) << "the program did not end";
    EXPECT_EQ(0u, m_process.GetExitCode());
  }

  CScratchFolder m_folder;
  CTestProcess m_process;
};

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
  ExpectEndedWithStatus0();
  EXPECT_EQ(before, TakeSnapshot(m_folder.GetPath())) << "the folder changed";
  EXPECT_FALSE(IsVendorKeyPresent()) << "HKLM\\SOFTWARE\\Corvantis appeared";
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
// "-s" in any case and position: nothing is shown and the program ends.

class SilentStartTest : public RolesTest {};

TEST_P(SilentStartTest, ShowsNothingAndEnds) {
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(m_process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ExpectEndedWithStatus0();
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SilentStartTest,
    testing::Values(
        StartCase{"UninstallerLowerCase", "TslUnInst.exe", "-s"},
        StartCase{"UninstallerCapital", "TslUnInst.exe", "-S"},
        StartCase{"UninstallerLastArgument", "TslUnInst.exe", "x y -S"},
        StartCase{"UninstallerAfterSlashS", "TslUnInst.exe", "/s -s"},
        StartCase{"SetupName", "setup.exe", "-s"},
        StartCase{"InstallOption", "TslUnInst.exe", "-install -S"}),
    NameOf);

// ---------------------------------------------------------------------------
// Setup mode: "setup.exe" anywhere in the lower-cased program path, or
// "-install" first in any case. No uninstall confirmation.

class SetupStartTest : public RolesTest {};

TEST_P(SetupStartTest, RunsWithoutConfirmation) {
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(m_process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ExpectEndedWithStatus0();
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
        StartCase{"UnknownArgumentsIgnored", "setup.exe", "-x /y -delself"}),
    NameOf);

// ---------------------------------------------------------------------------
// Temporary uninstaller copy: "-delself" exactly, first, with a path after
// it. It shows no confirmation and ends with status 0.

class RemovalStageStartTest : public RolesTest {};

TEST_P(RemovalStageStartTest, EndsWithoutConfirmation) {
  ASSERT_TRUE(m_folder.CopyIn(GetBuiltSetupPath(), "app\\TslUnInst.exe"));
  ASSERT_NO_FATAL_FAILURE(StartCopy(GetParam()));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(m_process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ExpectEndedWithStatus0();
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

}  // namespace
