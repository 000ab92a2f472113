// An installation by a person without administrator rights, from the first
// silent run to the uninstall: into that user's own programs folder,
// registered under HKEY_CURRENT_USER and nowhere else, found and upgraded
// by the user's next setup, and taken away whole by its uninstaller. The
// build that answers "not elevated" plays that person's processes; the
// shipped setup.exe, which Wine runs with every right, plays the
// administrator's.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/SilentSetupFixture.h"
#include "tests/e2e/TestProcess.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Registry32.h"

namespace {

constexpr DWORD kEndTimeoutMs = 60000;
constexpr DWORD kFolderGoneTimeoutMs = 20000;

class PerUserInstallTest : public SilentSetupFixture {
 protected:
  void SetUp() override {
    SilentSetupFixture::SetUp();
    m_strUserDir = GetUserDefaultInstallDir();
    ASSERT_FALSE(m_strUserDir.IsEmpty()) << "LOCALAPPDATA is not set";
  }

  // A setup folder of the version whose installation brings its uninstaller.
  void MakeSetup(CSetupFolder& setup, const CString& program, const char* version) {
    SetupFolderContents contents;
    contents.m_strSetupProgram = program;
    contents.m_strVersion = version;
    contents.m_payloadList.push_back("File Copy: setup.exe>TslUnInst.exe");
    ASSERT_TRUE(setup.Make(contents));
  }

  // Every entry of the user's registration, naming `dir`.
  static void ExpectRegisteredForTheUser(const CString& dir, const char* displayVersion) {
    EXPECT_EQ(dir, ReadUserValue(kProductKeyPath, "Path"));
    EXPECT_EQ(CString("A"), ReadUserValue(kProductKeyPath, "AllUsers"));
    EXPECT_EQ(dir + "\\TslyCap6.exe", ReadUserValue(kAppPathKeyPath, ""));
    EXPECT_EQ(CString("Tessaly 6"), ReadUserValue(kUninstallKeyPath, "DisplayName"));
    EXPECT_EQ(CString(displayVersion), ReadUserValue(kUninstallKeyPath, "DisplayVersion"));
    EXPECT_EQ("\"" + dir + "\\TslUnInst.exe\"", ReadUserValue(kUninstallKeyPath, "UninstallString"));
    EXPECT_EQ("\"" + dir + "\\TslUnInst.exe\" -quiet", ReadUserValue(kUninstallKeyPath, "QuietUninstallString"));
    EXPECT_EQ(dir, ReadUserValue(kUninstallKeyPath, "InstallLocation"));
  }

  static void ExpectNothingUnderTheMachine() {
    EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "Path"));
    EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "AllUsers"));
    EXPECT_EQ(CString("<missing>"), ReadMachineValue(kAppPathKeyPath, ""));
    EXPECT_EQ(CString("<missing>"), ReadMachineValue(kUninstallKeyPath, "DisplayName"));
  }

  static void ExpectNothingUnderTheUser() {
    EXPECT_EQ(CString("<missing>"), ReadUserValue(kProductKeyPath, "Path"));
    EXPECT_EQ(CString("<missing>"), ReadUserValue(kAppPathKeyPath, ""));
    EXPECT_EQ(CString("<missing>"), ReadUserValue(kUninstallKeyPath, "DisplayName"));
  }

  CString UserGroupLink() const { return ReadShellFolder(false, "Programs") + "\\Tessaly 6\\Tessaly 6.lnk"; }
  CString CommonGroupLink() const { return ReadShellFolder(true, "Programs") + "\\Tessaly 6\\Tessaly 6.lnk"; }

  CString m_strUserDir;
};

}  // namespace

TEST_F(PerUserInstallTest, InstalledUpgradedAndRemovedWithoutAdministratorRights) {
  // A profile where no program has been installed for the user yet has no
  // programs folder: the installation makes it.
  const CString userPrograms = m_strUserDir.Left(m_strUserDir.ReverseFind('\\'));
  RemoveDirectoryA(userPrograms);
  // "-currentuser": a silent first installation for this user alone.
  CSetupFolder first;
  ASSERT_NO_FATAL_FAILURE(MakeSetup(first, GetBuiltStandardUserSetupPath(), "6.1.0.0"));
  ASSERT_EQ(0u, RunSilently(first, "-s -currentuser"));
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.1.0.0")), ReadFileBytes(m_strUserDir + "\\TslyCap6.exe"));
  EXPECT_TRUE(PathExists(m_strUserDir + "\\TslUnInst.exe"));
  EXPECT_FALSE(PathExists(GetDefaultInstallDir())) << "Program Files was written";
  EXPECT_TRUE(PathExists(UserGroupLink()));
  EXPECT_FALSE(PathExists(CommonGroupLink()));
  ExpectRegisteredForTheUser(m_strUserDir, "6.01.00");
  ExpectNothingUnderTheMachine();

  // The user's next setup finds it: a silent run is an upgrade in place,
  // not a first installation for all users (which it could not make).
  CSetupFolder second;
  ASSERT_NO_FATAL_FAILURE(MakeSetup(second, GetBuiltStandardUserSetupPath(), "6.2.1.0"));
  ASSERT_EQ(0u, RunSilently(second, "-s"));
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.0")), ReadFileBytes(m_strUserDir + "\\TslyCap6.exe"));
  EXPECT_FALSE(PathExists(GetDefaultInstallDir())) << "a second copy was made";
  ExpectRegisteredForTheUser(m_strUserDir, "6.02.01");
  ExpectNothingUnderTheMachine();

  // Its quiet uninstall command, as Apps & features and management tools
  // read it, takes everything, the user's entries included.
  const CString uninstaller = m_strUserDir + "\\TslUnInst.exe";
  ASSERT_EQ("\"" + uninstaller + "\" -quiet", ReadUserValue(kUninstallKeyPath, "QuietUninstallString"));
  CTestProcess process;
  ASSERT_TRUE(process.Start(uninstaller, "-quiet", m_records.GetPath())) << "error " << process.GetStartError();
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(0u, process.GetExitCode()) << "the uninstaller met something it could not remove";
  ExpectNothingUnderTheUser();
  EXPECT_FALSE(registry32::KeyExists(HKEY_CURRENT_USER, kProductKeyPath));
  EXPECT_FALSE(registry32::KeyExists(HKEY_CURRENT_USER, kAppPathKeyPath));
  EXPECT_FALSE(registry32::KeyExists(HKEY_CURRENT_USER, kUninstallKeyPath));
  EXPECT_FALSE(PathExists(UserGroupLink()));
  EXPECT_TRUE(WaitUntil(kFolderGoneTimeoutMs, [&] { return !PathExists(m_strUserDir); })) << m_strUserDir.Str();
}

// Without "-currentuser" a silent first installation is one for all users,
// as ever: without the rights, nothing is installed.
TEST_F(PerUserInstallTest, WithoutTheOptionASilentFirstInstallationStillNeedsTheRights) {
  CSetupFolder setup;
  ASSERT_NO_FATAL_FAILURE(MakeSetup(setup, GetBuiltStandardUserSetupPath(), "6.1.0.0"));
  EXPECT_EQ(740u, RunSilently(setup, "-s"));
  EXPECT_FALSE(PathExists(m_strUserDir));
  EXPECT_FALSE(PathExists(GetDefaultInstallDir()));
  ExpectNothingUnderTheUser();
  ExpectNothingUnderTheMachine();
}

// An administrator's setup reads and writes the machine's entries alone, as
// ever: it neither sees nor changes the user's own installation, and its
// "-currentuser" installation goes to the user's folder but is registered
// where an administrator's always is.
TEST_F(PerUserInstallTest, AnAdministratorsSetupKeepsToTheMachinesEntries) {
  CSetupFolder user;
  ASSERT_NO_FATAL_FAILURE(MakeSetup(user, GetBuiltStandardUserSetupPath(), "6.1.0.0"));
  ASSERT_EQ(0u, RunSilently(user, "-s -currentuser"));
  ASSERT_NO_FATAL_FAILURE(ExpectRegisteredForTheUser(m_strUserDir, "6.01.00"));

  CSetupFolder admin;
  ASSERT_NO_FATAL_FAILURE(MakeSetup(admin, GetBuiltSetupPath(), "6.2.1.0"));
  ASSERT_EQ(0u, RunSilently(admin, "-s"));
  EXPECT_EQ(GetDefaultInstallDir(), ReadMachineValue(kProductKeyPath, "Path")) << "a first installation for all users";
  EXPECT_EQ(CString("B"), ReadMachineValue(kProductKeyPath, "AllUsers"));
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.1.0.0")), ReadFileBytes(m_strUserDir + "\\TslyCap6.exe"));
  ExpectRegisteredForTheUser(m_strUserDir, "6.01.00");

  ASSERT_TRUE(m_cleanup.Clear());
  ASSERT_EQ(0u, RunSilently(admin, "-s -currentuser"));
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.0")), ReadFileBytes(m_strUserDir + "\\TslyCap6.exe"));
  EXPECT_EQ(m_strUserDir, ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_EQ(CString("A"), ReadMachineValue(kProductKeyPath, "AllUsers"));
  EXPECT_TRUE(PathExists(UserGroupLink()));
  ExpectNothingUnderTheUser();
}
