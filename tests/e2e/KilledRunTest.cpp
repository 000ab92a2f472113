// A run ended hard, by its process id, at some point of its work: a silent
// first installation and an upgrade while they copy the payload, and the
// uninstaller's temporary copy while it removes. Each time a further silent
// setup ends with 0 and leaves the installation complete, and the
// uninstaller then leaves nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/UninstallStages.h"
#include "tests/e2e/WizardFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProductKeys.h"

namespace {

constexpr DWORD kRunTimeoutMs = 60000;
constexpr UINT kKilledStatus = 77;
// Enough files that a run is still busy with them when the test looks.
constexpr int kDataFiles = 60;
constexpr size_t kOldDataSize = 96 * 1024;
constexpr size_t kNewDataSize = 160 * 1024;

enum class Stage { kInstall, kUpgrade, kUninstall };

struct KillCase {
  const char* m_pszTestName;
  Stage m_eStage;
  // The point: the run is ended once this many of the data files it works
  // on are done (placed, or gone); 0: once the install log is in place, or
  // once the installed uninstaller is gone.
  int m_nFilesDone;
};
std::ostream& operator<<(std::ostream& out, const KillCase& c) { return out << c.m_pszTestName; }

CString DataName(int index) {
  CString name;
  name.Format("data\\part%02d.bin", index);
  return name;
}

// Data files of the install folder of exactly `size` bytes.
int CountDataFiles(const CString& installDir, size_t size) {
  int count = 0;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(installDir + "\\data\\part*.bin", &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do
    if (entry.nFileSizeHigh == 0 && entry.nFileSizeLow == size) ++count;
  while (FindNextFileA(search, &entry));
  FindClose(search);
  return count;
}

// Ends the process as soon as `reached` says so; false when it ended first.
bool KillWhen(HANDLE process, const std::function<bool()>& reached) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kRunTimeoutMs) {
    if (reached()) {
      if (!TerminateProcess(process, kKilledStatus)) return false;
      WaitForSingleObject(process, 10000);
      DWORD status = 0;
      return GetExitCodeProcess(process, &status) && status == kKilledStatus;
    }
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
  }
  return false;
}

class KilledRunTest : public WizardFixture, public testing::WithParamInterface<KillCase> {
 protected:
  // A package of the stand-in's version with its uninstaller and data files.
  SetupFolderContents Package(const char* version, size_t dataSize, int dataFiles = kDataFiles) const {
    SetupFolderContents contents;
    contents.m_strVersion = version;
    contents.m_payloadList = {"File Copy: setup.exe > TslUnInst.exe", "File Copy: TslyCap6.exe",
                              "File Copy: readme.txt", "Make Dir: data", "File Copy: data\\*.bin"};
    for (int i = 0; i < dataFiles; ++i)
      contents.m_files.emplace_back(DataName(i), std::string(dataSize, static_cast<char>('a' + i % 26)));
    return contents;
  }

  bool StartSilently(const CSetupFolder& package, CTestProcess& process) const {
    return package.Start(process, "-s");
  }

  DWORD RunSilently(const CSetupFolder& package, const CString& logPath = "") const {
    CTestProcess process;
    if (!(logPath.IsEmpty() ? StartSilently(package, process) : package.Start(process, "-s -log \"" + logPath + "\"")))
      return 0xFFFFFFFF;
    return process.WaitForExit(kRunTimeoutMs) ? process.GetExitCode() : 0xFFFFFFFE;
  }

  // Every file of the package in place with its bytes, the log, the group
  // and the registry entries.
  void ExpectCompleteInstallation(const CSetupFolder& package, const char* displayVersion,
                                  int dataFiles = kDataFiles) const {
    for (const char* file : {"TslyCap6.exe", "readme.txt"})
      EXPECT_EQ(ReadFileBytes(package.PathOf(file)), ReadFileBytes(InstallDir() + "\\" + file)) << file;
    EXPECT_EQ(ReadFileBytes(package.PathOf("setup.exe")), ReadFileBytes(InstallDir() + "\\TslUnInst.exe"));
    EXPECT_EQ(ReadFileBytes(package.PathOf("TslUnInst.log")),
              ReadFileBytes(InstallDir() + "\\TslUnInst.log").substr(0, ReadFileBytes(package.PathOf("TslUnInst.log")).size()));
    for (int i = 0; i < dataFiles; ++i)
      ASSERT_EQ(ReadFileBytes(package.PathOf(DataName(i))), ReadFileBytes(InstallDir() + "\\" + DataName(i)))
          << DataName(i).Str();
    EXPECT_EQ(InstallDir(), ReadMachineValue(kProductKeyPath, "Path"));
    EXPECT_EQ(CString(displayVersion), ReadMachineValue(kUninstallKeyPath, "DisplayVersion"));
    EXPECT_EQ("\"" + InstallDir() + "\\TslUnInst.exe\"", ReadMachineValue(kUninstallKeyPath, "UninstallString"));
    for (const CString& link : GroupLinkNames())
      EXPECT_TRUE(PathExists(CString(m_shellFolders->CommonPrograms().c_str()) + "\\Tessaly 6\\" + link)) << link.Str();
  }

  // The installed uninstaller, started silently; its temporary copy found.
  void StartUninstall(CTestProcess& firstStage, uninstall_e2e::CChildProcess& secondStage) const {
    ASSERT_TRUE(firstStage.Start(InstallDir() + "\\TslUnInst.exe", "-s", InstallDir()))
        << "error " << firstStage.GetStartError();
    ASSERT_TRUE(secondStage.Find(firstStage.GetId(), "uni", kRunTimeoutMs)) << "no temporary copy started";
    ASSERT_TRUE(firstStage.WaitForExit(kRunTimeoutMs));
    EXPECT_EQ(0u, firstStage.GetExitCode());
  }

  void UninstallLeavesNothing() const {
    CTestProcess firstStage;
    uninstall_e2e::CChildProcess secondStage;
    ASSERT_NO_FATAL_FAILURE(StartUninstall(firstStage, secondStage));
    ASSERT_TRUE(secondStage.WaitForExit(kRunTimeoutMs)) << "the temporary copy did not end";
    EXPECT_EQ(0u, secondStage.GetExitCode());
    EXPECT_FALSE(PathExists(InstallDir())) << InstallDir().Str();
    EXPECT_FALSE(AnyProductKeyLeft(kInstalledKeys));
    EXPECT_FALSE(PathExists(CString(m_shellFolders->CommonPrograms().c_str()) + "\\Tessaly 6"));
    EXPECT_FALSE(PathExists(CString(m_shellFolders->CommonDesktop().c_str()) + "\\Tessaly 6.lnk"));
    EXPECT_TRUE(PathExists(m_shellFolders->CommonPrograms() + "\\Other.lnk"));
  }

  void KillSetup(const CSetupFolder& package, int filesDone, size_t dataSize) const {
    CTestProcess setup;
    ASSERT_TRUE(StartSilently(package, setup)) << "error " << setup.GetStartError();
    const CString log = InstallDir() + "\\TslUnInst.log";
    const std::string list = ReadFileBytes(package.PathOf("TslUnInst.log"));
    ASSERT_TRUE(KillWhen(setup.GetHandle(), [&] {
      if (filesDone > 0) return CountDataFiles(InstallDir(), dataSize) >= filesDone;
      return PathExists(log) && ReadFileBytes(log).compare(0, list.size(), list) == 0;
    })) << "setup ended before the point";
    EXPECT_LT(CountDataFiles(InstallDir(), dataSize), kDataFiles) << "the payload was all copied: no run was ended mid-transfer";
  }

  void KillUninstall(int filesDone) const {
    CTestProcess firstStage;
    uninstall_e2e::CChildProcess secondStage;
    ASSERT_NO_FATAL_FAILURE(StartUninstall(firstStage, secondStage));
    UniqueHandle copy(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, secondStage.GetId()));
    ASSERT_TRUE(copy.IsValid());
    ASSERT_TRUE(KillWhen(copy.Get(), [&] {
      if (filesDone > 0) return kDataFiles - CountDataFiles(InstallDir(), kNewDataSize) >= filesDone;
      return !PathExists(InstallDir() + "\\TslUnInst.exe");
    })) << "the temporary copy ended before the point";
    EXPECT_GT(CountDataFiles(InstallDir(), kNewDataSize), 0) << "everything was removed: no run was ended mid-removal";
  }

  // Files kept aside in the install folder's kept folder.
  int CountKeptFiles() const {
    int count = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(InstallDir() + "\\~tslkept\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return count;
  }
};

TEST_P(KilledRunTest, NextSetupCompletesTheInstallationAndTheUninstallLeavesNothing) {
  const KillCase& c = GetParam();
  // Another program's shortcuts, as every Start menu has them: an empty
  // Programs folder would go with the group that the clean-up removes.
  for (const std::string& programs : {m_shellFolders->CommonPrograms(), m_shellFolders->UserPrograms()})
    ASSERT_TRUE(WriteFileBytes(programs + "\\Other.lnk", "another program's link"));
  CSetupFolder older;
  CSetupFolder newer;
  ASSERT_TRUE(newer.Make(Package("6.2.1.0", kNewDataSize)));

  switch (c.m_eStage) {
    case Stage::kInstall:
      ASSERT_NO_FATAL_FAILURE(KillSetup(newer, c.m_nFilesDone, kNewDataSize));
      break;
    case Stage::kUpgrade:
      ASSERT_TRUE(older.Make(Package("6.1.0.0", kOldDataSize)));
      ASSERT_EQ(0u, RunSilently(older));
      ASSERT_NO_FATAL_FAILURE(KillSetup(newer, c.m_nFilesDone, kNewDataSize));
      break;
    case Stage::kUninstall:
      ASSERT_EQ(0u, RunSilently(newer));
      ASSERT_NO_FATAL_FAILURE(KillUninstall(c.m_nFilesDone));
      break;
  }

  const CString runLog = m_records.GetPathOf("next-setup.log");
  EXPECT_EQ(0u, RunSilently(newer, runLog));
  ASSERT_NO_FATAL_FAILURE(ExpectCompleteInstallation(newer, "6.02.01"));
  // The killed upgrade is taken back before the installed version is read:
  // the next run meets the earlier version, not a mix that reads as the new.
  if (c.m_eStage == Stage::kUpgrade)
    EXPECT_NE(std::string::npos, ReadFileBytes(runLog).find("Installed version 6.01.00.00, this setup's version 6.02.01.00"))
        << ReadFileBytes(runLog);
  ASSERT_NO_FATAL_FAILURE(UninstallLeavesNothing());
}

INSTANTIATE_TEST_SUITE_P(Kill, KilledRunTest,
                         testing::Values(KillCase{"InstallOnceTheLogIsThere", Stage::kInstall, 0},
                                         KillCase{"InstallMidTransfer", Stage::kInstall, kDataFiles / 2},
                                         KillCase{"UpgradeMidTransfer", Stage::kUpgrade, kDataFiles / 3},
                                         KillCase{"UninstallOnceTheUninstallerIsGone", Stage::kUninstall, 0},
                                         KillCase{"UninstallMidRemoval", Stage::kUninstall, kDataFiles / 2}),
                         [](const testing::TestParamInfo<KillCase>& info) { return info.param.m_pszTestName; });

// An upgrade keeps the earlier files aside until it is whole. Ended hard while
// a failing upgrade brings them back, or while a good one clears them, the
// journal it leaves lets the next setup, or the uninstaller alone, bring the
// machine to one whole version, and then the uninstall leaves nothing.
enum class KeptPoint { kRestore, kClearing };
struct KeptKillCase {
  const char* m_pszTestName;
  KeptPoint m_ePoint;
  bool m_bSetupNext;  // false: the uninstaller is the next to run
};
std::ostream& operator<<(std::ostream& out, const KeptKillCase& c) { return out << c.m_pszTestName; }

class KilledKeepingTest : public KilledRunTest {
 protected:
  // Enough renames that a kill lands inside them.
  static constexpr int kManyFiles = 400;
  static constexpr size_t kOldSize = 2 * 1024;
  static constexpr size_t kNewSize = 3 * 1024;
};

TEST_F(KilledKeepingTest, KilledWhileKeptFilesComeBackOrGoLeavesOneWholeVersion) {
  for (const std::string& programs : {m_shellFolders->CommonPrograms(), m_shellFolders->UserPrograms()})
    ASSERT_TRUE(WriteFileBytes(programs + "\\Other.lnk", "another program's link"));
  const KeptKillCase cases[] = {{"RestoreThenSetup", KeptPoint::kRestore, true},
                                {"RestoreThenUninstall", KeptPoint::kRestore, false},
                                {"ClearingThenSetup", KeptPoint::kClearing, true},
                                {"ClearingThenUninstall", KeptPoint::kClearing, false}};
  for (const KeptKillCase& c : cases) {
    SCOPED_TRACE(c.m_pszTestName);
    CSetupFolder older, newer, failing;
    ASSERT_TRUE(older.Make(Package("6.1.0.0", kOldSize, kManyFiles)));
    ASSERT_TRUE(newer.Make(Package("6.2.1.0", kNewSize, kManyFiles)));
    // The same new version, but its last record names a file the package
    // lacks: every other file is placed, then the upgrade is taken back.
    SetupFolderContents broken = Package("6.2.1.0", kNewSize, kManyFiles);
    broken.m_payloadList.push_back("File Copy: missing.bin");
    ASSERT_TRUE(failing.Make(broken));
    ASSERT_EQ(0u, RunSilently(older));

    CTestProcess setup;
    ASSERT_TRUE(StartSilently(c.m_ePoint == KeptPoint::kRestore ? failing : newer, setup));
    // Kept files grow to every earlier file while the new ones are placed,
    // then shrink as they come back or go: the kill falls in the second half.
    bool bAllKept = false;
    ASSERT_TRUE(KillWhen(setup.GetHandle(), [&] {
      const int kept = CountKeptFiles();
      if (kept >= kManyFiles) bAllKept = true;
      return bAllKept && kept < kManyFiles * 3 / 4;
    })) << "setup ended before the point";
    ASSERT_TRUE(PathExists(InstallDir() + "\\TslUnInst.jnl")) << "the journal is gone: the kill came too late";
    ASSERT_GT(CountKeptFiles(), 0) << "nothing kept is left: the kill came too late";

    if (c.m_bSetupNext) {
      if (c.m_ePoint == KeptPoint::kRestore) {
        // The failing package again: the earlier version comes back whole.
        EXPECT_EQ(1603u, RunSilently(failing));
        EXPECT_EQ(kManyFiles, CountDataFiles(InstallDir(), kOldSize));
        ASSERT_NO_FATAL_FAILURE(ExpectCompleteInstallation(older, "6.01.00", kManyFiles));
      } else {
        EXPECT_EQ(0u, RunSilently(newer));
        ASSERT_NO_FATAL_FAILURE(ExpectCompleteInstallation(newer, "6.02.01", kManyFiles));
      }
      EXPECT_FALSE(PathExists(InstallDir() + "\\TslUnInst.jnl"));
      EXPECT_FALSE(PathExists(InstallDir() + "\\~tslkept"));
    }
    ASSERT_NO_FATAL_FAILURE(UninstallLeavesNothing());
  }
}

}  // namespace
