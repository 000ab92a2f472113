// Setup and the uninstaller as a deployment tool runs them, with nobody at
// the screen: the run log that "-log" asks for, the uninstall entry that
// management tools read, and the uninstaller that, with "-wait", returns
// only when the product is gone.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/SilentSetupFixture.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UninstallFixture.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"

namespace {

constexpr DWORD kEndTimeoutMs = 60000;
// The uninstaller's file and folder go a moment after its first stage ends.
constexpr DWORD kFolderGoneTimeoutMs = 20000;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every expected piece occurs in the log, each on a line of its own, in
// the given order.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& pieces) {
  size_t from = 0;
  for (const std::string& piece : pieces) {
    const size_t at = log.find(piece, from);
    EXPECT_NE(std::string::npos, at) << "missing, or out of order: " << piece << "\n--- log:\n" << log;
    if (at != std::string::npos) from = at + piece.size();
  }
}

// Every line of a run: a time stamp to the millisecond, the role, the text.
void ExpectStampedLines(const std::vector<std::string>& lines, const char* roles) {
  const std::regex stamped(std::string(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ()") + roles + R"(): .*)");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
}

class DeploymentLogTest : public SilentSetupFixture {
 protected:
  // A log path with a blank, in a folder of the test's own.
  CString LogPath() const { return m_records.GetPathOf("deploy logs\\tessaly setup.log"); }
};

}  // namespace

// A failed silent installation: the log, appended to what was there, tells
// the run from its header to its status, and names the file that could not
// be placed with Windows' error.
TEST_F(DeploymentLogTest, FailedInstallationNamesTheFileAndItsError) {
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Copy: TslyHook.dll");
  ASSERT_TRUE(setup.Make(contents));
  ASSERT_TRUE(MakeFolders(m_records.GetPathOf("deploy logs")));
  const std::string earlierRun = "an earlier run's line\r\n";
  ASSERT_TRUE(WriteFileBytes(LogPath(), earlierRun));

  EXPECT_EQ(1603u, RunSilently(setup, "-s -log \"" + LogPath() + "\""));

  const std::string log = ReadFileBytes(LogPath());
  ASSERT_EQ(0u, log.find(earlierRun)) << "the log was not appended to";
  const std::string run = log.substr(earlierRun.size());
  ExpectStampedLines(SplitLines(run), "setup");
  const std::string hook = setup.PathOf("TslyHook.dll").Str();
  ExpectInOrder(run, {"==== Tessaly 6 setup program ", "Command line: ", "-log", "Windows ", "-bit",
                      "IsWow64Process: found", "Elevated: ", "Setup folder: " + setup.GetPath().Str(), "sfxname: (not set)",
                      "No earlier installation found", "Placed: " + GetDefaultInstallDir().Str() + "\\TslyCap6.exe",
                      "FAILED: place file (not in the setup folder) \"" + hook + "\": error 2 (",
                      "==== Exit status 1603: failed"});
}

// A first installation that fails leaves nothing a management tool would
// take for an installation: no "Path", no uninstall entry, no App Paths
// entry, no shortcut, no folder it made; the status stays 1603, and the log
// lists what failed, then what was taken back. (A folder that cannot be
// written is refused before anything changes, by the write probe.)
TEST_F(DeploymentLogTest, FailedFirstInstallationIsTakenBackAndNotRegistered) {
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Copy: TslyHook.dll");
  contents.m_payloadList.push_back("File Copy: setup.exe > TslUnInst.exe");
  ASSERT_TRUE(setup.Make(contents));
  ASSERT_TRUE(MakeFolders(m_records.GetPathOf("deploy logs")));
  const CString dir = GetDefaultInstallDir();

  EXPECT_EQ(1603u, RunSilently(setup, "-s -log \"" + LogPath() + "\""));

  EXPECT_FALSE(PathExists(dir)) << dir.Str();
  EXPECT_EQ("<missing>", ReadMachineValue(kProductKeyPath, "Path").Str());
  EXPECT_EQ("<missing>", ReadMachineValue(kUninstallKeyPath, "QuietUninstallString").Str());
  EXPECT_EQ("<missing>", ReadMachineValue(kAppPathKeyPath, "").Str());
  EXPECT_FALSE(PathExists(ReadShellFolder(true, "Programs") + "\\Tessaly 6"));
  EXPECT_FALSE(PathExists(ReadShellFolder(true, "Desktop") + "\\Tessaly 6.lnk"));
  const std::string d = dir.Str();
  ExpectInOrder(ReadFileBytes(LogPath()),
                {"Placed: " + d + "\\TslyCap6.exe", "FAILED: place file (not in the setup folder) ",
                 "the first installation into " + d + " is taken back", "File deleted: " + d + "\\TslyCap6.exe",
                 "File deleted: " + d + "\\TslUnInst.exe", "File deleted: " + d + "\\TslUnInst.log",
                 "Folder removed: " + d, "Taken back: nothing of this installation is registered",
                 "==== Exit status 1603: failed"});
}

// An upgrade tells each decision and each change: what it found, the
// versions, the scope, what it removed of the earlier installation, each
// file placed, the folders and shortcuts made and the registry written.
TEST_F(DeploymentLogTest, UpgradeNamesEachDecision) {
  CSetupFolder earlier;
  SetupFolderContents earlierContents;
  earlierContents.m_strVersion = "6.1.0.0";
  ASSERT_TRUE(earlier.Make(earlierContents));
  ASSERT_EQ(0u, RunSilently(earlier, "-s"));
  const CString dir = GetDefaultInstallDir();
  ASSERT_TRUE(WriteFileBytes(dir + "\\oldhook.dll", "dropped by the new version"));
  const CString group = ReadShellFolder(true, "Programs") + "\\Tessaly 6";

  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Del: oldhook.dll");
  contents.m_payloadList.push_back("File Copy: plugins\\*.flt");
  ASSERT_TRUE(setup.Make(contents));
  ASSERT_TRUE(MakeFolders(m_records.GetPathOf("deploy logs")));
  EXPECT_EQ(0u, RunSilently(setup, "-s -log \"" + LogPath() + "\""));

  const std::string log = ReadFileBytes(LogPath());
  ExpectStampedLines(SplitLines(log), "setup");
  const std::string d = dir.Str();
  ExpectInOrder(log, {"Earlier installation found in " + d,
                      "Installed version 6.01.00.00, this setup's version 6.02.01.00",
                      "Upgrade (a silent run asks no version question)", "The earlier installation was for all users",
                      "Silent upgrade for all users",
                      // Running copies are ended only once no refusal is left.
                      "Running copies found: 0",
                      "Installing: over an earlier installation into " + d + " for all users",
                      "Earlier files are kept aside until the upgrade is whole: " + d + "\\TslUnInst.jnl",
                      "File kept aside: " + d + "\\oldhook.dll",
                      // The install log is in place before the first payload file.
                      "Placed over an existing file: " + d + "\\TslUnInst.log",
                      "Placed over an existing file: " + d + "\\TslyCap6.exe",
                      "Placed over an existing file: " + d + "\\readme.txt",
                      "Skipped \"File Del: oldhook.dll\": the installer copies nothing for this kind of record",
                      "No file matches " + setup.PathOf("plugins\\*.flt").Str(),
                      // The earlier shortcuts go only once the new files are all in place.
                      "The upgrade is whole: what was kept aside goes",
                      "Shortcut deleted: " + group.Str() + "\\Tessaly 6.lnk",
                      "Folder made: " + group.Str(), "Shortcut made: " + group.Str() + "\\Tessaly 6.lnk -> " + d,
                      "Registry value written: HKLM\\SOFTWARE\\Corvantis\\Tessaly 6\\AllUsers = B",
                      "Registry value written: HKLM\\SOFTWARE\\Corvantis\\Tessaly 6\\Path = " + d,
                      "Uninstall\\Tessaly 6\\QuietUninstallString = \"" + d + "\\TslUnInst.exe\" -quiet",
                      "Uninstall\\Tessaly 6\\EstimatedSize = ",
                      "==== Exit status 0: completed"});
  EXPECT_FALSE(PathExists(dir + "\\oldhook.dll"));
}

// A log that cannot be opened (its folder is missing) changes nothing of
// the run: the installation and its status are those of a run without one.
TEST_F(DeploymentLogTest, LogThatCannotBeOpenedChangesNothing) {
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  EXPECT_EQ(0u, RunSilently(setup, "-s -log \"" + m_records.GetPathOf("no such folder\\setup.log") + "\""));
  EXPECT_EQ(ReadFileBytes(setup.PathOf("TslyCap6.exe")), ReadFileBytes(GetDefaultInstallDir() + "\\TslyCap6.exe"));
  EXPECT_FALSE(PathExists(m_records.GetPathOf("no such folder")));
}

// The uninstall entry holds what Windows and management tools read, and
// its "QuietUninstallString", run as a tool runs it, takes the product
// away whole, the entry with it, before it returns.
TEST_F(DeploymentLogTest, UninstallEntryServesInventoryAndItsQuietCommandRemovesTheProduct) {
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Copy: setup.exe>TslUnInst.exe");
  ASSERT_TRUE(setup.Make(contents));
  ASSERT_EQ(0u, RunSilently(setup, "-s"));

  const CString dir = GetDefaultInstallDir();
  const CString uninstaller = dir + "\\TslUnInst.exe";
  EXPECT_EQ("\"" + uninstaller + "\"", ReadMachineValue(kUninstallKeyPath, "UninstallString"));
  EXPECT_EQ("\"" + uninstaller + "\" -quiet", ReadMachineValue(kUninstallKeyPath, "QuietUninstallString"));
  EXPECT_EQ(dir, ReadMachineValue(kUninstallKeyPath, "InstallLocation"));
  EXPECT_EQ("\"" + dir + "\\TslyCap6.exe\"", ReadMachineValue(kUninstallKeyPath, "DisplayIcon"));
  // The files placed: the payload's, and the payload list as the install log.
  unsigned long long bytes = 0;
  for (const char* name : {"TslyCap6.exe", "readme.txt", "setup.exe", "TslUnInst.log"})
    bytes += ReadFileBytes(setup.PathOf(name)).size();
  UniqueRegKey entry;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ | KEY_WOW64_32KEY, entry.Receive()));
  DWORD type = 0, kb = 0, size = sizeof kb;
  ASSERT_EQ(ERROR_SUCCESS,
            RegQueryValueExA(entry.Get(), "EstimatedSize", nullptr, &type, reinterpret_cast<BYTE*>(&kb), &size));
  entry.Reset();
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
  EXPECT_EQ((bytes + 1023) / 1024, kb);

  const CString quiet = ReadMachineValue(kUninstallKeyPath, "QuietUninstallString");
  ASSERT_EQ(0, quiet.Find("\"" + uninstaller + "\" "));
  CTestProcess process;
  ASSERT_TRUE(process.Start(uninstaller, quiet.Mid(uninstaller.GetLength() + 3), m_records.GetPath()))
      << "error " << process.GetStartError();
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(0u, process.GetExitCode());
  // Gone by the time the command returns.
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kUninstallKeyPath, "DisplayName"));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kUninstallKeyPath, "QuietUninstallString"));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_FALSE(PathExists(dir + "\\TslyCap6.exe"));
  EXPECT_TRUE(WaitUntil(kFolderGoneTimeoutMs, [&] { return !PathExists(dir); })) << dir.Str();
}

// ---------------------------------------------------------------------------
// "TslUnInst.exe -wait": the installed uninstaller ends when the temporary
// copy has done everything but delete the uninstaller and its folder, with
// the removal's status; the one log tells both stages.

namespace {

using namespace uninstall_e2e;

struct WaitCase {
  const char* m_pszTestName;
  const char* m_pszOptions;  // "-s -wait" or "-quiet", which implies both
  bool m_bLog;               // with "-log": the status is the same without it
  bool m_bFromInstallFolder;  // started with the install folder as its current one, as a script may
  bool m_bHoldManual;        // TslyCap6.chm held open without sharing
  bool m_bLeftoverForRestart;  // a moved-aside file that the restart deletes
  DWORD m_nStatus;
  std::vector<std::string> m_remaining;  // of the folder, once the uninstaller's file has gone
  std::vector<std::string> m_logPieces;  // in order
};

std::ostream& operator<<(std::ostream& out, const WaitCase& c) { return out << c.m_pszTestName; }

class WaitingUninstallTest : public CUninstallFixture, public testing::WithParamInterface<WaitCase> {};

}  // namespace

TEST_P(WaitingUninstallTest, ReturnsWhenTheRemovalIsDoneWithItsStatus) {
  const WaitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  const CString leftover = InstallPath("TslyCap6.exe.old");
  if (c.m_bLeftoverForRestart) {
    ASSERT_TRUE(WriteFileBytes(leftover, "moved aside by a setup"));
    ASSERT_TRUE(MoveFileExA(leftover, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  }
  UniqueFile held;
  if (c.m_bHoldManual) {
    held.Reset(CreateFileA(InstallPath("TslyCap6.chm"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
  }
  // Enough files that their removal outlasts a first stage that does not
  // wait: at its return they would all still be there.
  ASSERT_TRUE(MakeFolders(InstallPath("data")));
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(MakeInstalledFile(("data\\part" + std::to_string(i) + ".bin").c_str()));
  const std::string log0 = ReadFileBytes(InstallPath("TslUnInst.log"));
  ASSERT_TRUE(WriteFileBytes(InstallPath("TslUnInst.log"), log0 + "Make Dir: data\r\nFile Copy: data\\*.bin\r\n"));
  const CString logPath = m_scratch.GetPathOf("uninstall log.txt");

  CTestProcess uninstaller;
  const CString arguments = CString(c.m_pszOptions) + (c.m_bLog ? " -log \"" + logPath + "\"" : CString());
  ASSERT_TRUE(uninstaller.Start(InstallPath("TslUnInst.exe"), arguments,
                                c.m_bFromInstallFolder ? m_strInstallDir : m_strTempDir))
      << "error " << uninstaller.GetStartError();
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(uninstaller, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(uninstaller.WaitForExit(kEndTimeoutMs));
  const DWORD status = uninstaller.GetExitCode();

  // When it returns, the keys are gone and the folder holds nothing of the
  // product but what the status tells of, and the uninstaller itself.
  for (const std::string& key : {std::string(kUninstallKey) + "\\Tessaly 6", std::string(kProductKey),
                                 std::string(kAppPathsKey) + "\\TslyCap6.exe"})
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key)) << key;
  EXPECT_FALSE(PathExists(InstallPath("TslyCap6.exe")));
  EXPECT_FALSE(PathExists(InstallPath("plugins")));
  EXPECT_FALSE(PathExists(InstallPath("data"))) << "returned before the removal was done";
  EXPECT_FALSE(PathExists(GroupFolder()));
  EXPECT_EQ(c.m_nStatus, status);

  held.Reset();
  if (c.m_remaining.empty()) {
    EXPECT_TRUE(WaitUntil(kFolderGoneTimeoutMs, [&] { return !PathExists(m_strInstallDir); })) << m_strInstallDir.Str();
  } else {
    EXPECT_TRUE(WaitUntil(kFolderGoneTimeoutMs, [&] { return !PathExists(InstallPath("TslUnInst.exe")); }));
    std::vector<std::string> left;
    for (const auto& entry : TakeSnapshot(m_strInstallDir)) left.push_back(entry.first);
    EXPECT_EQ(c.m_remaining, left);
  }
  if (c.m_bLeftoverForRestart) RemovePendingOperationsUnder(m_strInstallDir.Str());
  if (!c.m_bLog) {
    EXPECT_FALSE(PathExists(logPath));
    return;
  }

  // Both stages' lines in the one file, the first stage's end last but for
  // what the copy does after it.
  const std::string log = ReadFileBytes(logPath);
  ExpectStampedLines(SplitLines(log), "uninstaller|removal stage");
  std::vector<std::string> pieces = {" uninstaller: Running copies found: 0", " uninstaller: Temporary copy started: ",
                                     " removal stage: Removal stage for " + InstallPath("TslUnInst.exe").Str(),
                                     " removal stage: Key deleted: HKLM\\" + std::string(kUninstallKey) + "\\Tessaly 6"};
  for (const std::string& piece : c.m_logPieces) pieces.push_back(piece);
  ExpectInOrder(log, pieces);
  std::ostringstream end;
  end << " uninstaller: ==== Exit status " << c.m_nStatus << ": ";
  EXPECT_NE(std::string::npos, log.find(end.str())) << log;
  EXPECT_NE(std::string::npos, log.find(" removal stage: File deleted: " + InstallPath("TslUnInst.exe").Str()))
      << log;
}

const std::vector<std::string> kGoneLines = {
    " removal stage: Removal done but for the uninstaller and its folder: status 0"};
const std::vector<std::string> kHeldOpenLines = {" removal stage: FAILED: delete file \"", "TslyCap6.chm\": error 32 (",
                                                 "Removal done but for the uninstaller and its folder: status 1603"};
const std::vector<std::string> kRestartLines = {" removal stage: Left until the next restart, which deletes it: ",
                                                "Removal done but for the uninstaller and its folder: status 3010"};

INSTANTIATE_TEST_SUITE_P(
    Deployment, WaitingUninstallTest,
    testing::Values(
        WaitCase{"ProductGone", "-s -wait", true, false, false, false, 0, {}, kGoneLines},
        WaitCase{"ProductGoneQuietWithoutLog", "-quiet", false, false, false, false, 0, {}, {}},
        // A script that changed into the install folder first: the folder
        // goes all the same, and the status says so.
        WaitCase{"ProductGoneStartedInItsFolder", "-quiet", false, true, false, false, 0, {}, {}},
        WaitCase{"ProductGoneStartedInItsFolderWithLog", "-s -wait", true, true, false, false, 0, {}, kGoneLines},
        WaitCase{"FileHeldOpen", "-s -wait", true, false, true, false, 1603, {"TslyCap6.chm"}, kHeldOpenLines},
        WaitCase{"FileHeldOpenQuietWithoutLog", "-quiet", false, false, true, false, 1603, {"TslyCap6.chm"}, {}},
        WaitCase{"LeftUntilRestart", "-s -wait", true, false, false, true, 3010, {"TslyCap6.exe.old"}, kRestartLines},
        WaitCase{"LeftUntilRestartQuietWithoutLog", "-quiet", false, false, false, true, 3010, {"TslyCap6.exe.old"},
                 {}}),
    [](const testing::TestParamInfo<WaitCase>& info) { return info.param.m_pszTestName; });
