// Files that have no earlier version are placed by several threads at once.
// Whatever the number of threads, the same files end up in the install
// folder, the run log says the same in the same order, the progress names
// the same files in order, the first file that fails ends its record as it
// did one file at a time (files the threads placed after it go again), and
// no thread outlives the transfer.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/ExitStatus.h"
#include "core/InstallProgress.h"
#include "core/SetupLog.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "install/InstallRun.h"
#include "install/PayloadTransfer.h"
#include "install/PlacementPool.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "tests/support/ShellFolders.h"
#include "tests/win/PlacementFixture.h"
#include "tests/win/RemovalTestSupport.h"

namespace {

constexpr int kDataFiles = 150;

// Threads of this process now.
int CountOwnThreads() {
  UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  return count;
}

// CopyFileA, noting which threads copied.
class CCopyingThreads {
 public:
  CCopyingThreads() {
    Threads().clear();
    SetFileCopier(&Copy);
  }
  ~CCopyingThreads() { SetFileCopier(nullptr); }
  CCopyingThreads(const CCopyingThreads&) = delete;
  CCopyingThreads& operator=(const CCopyingThreads&) = delete;

  static size_t Count() {
    const std::lock_guard<std::mutex> lock(Lock());
    return Threads().size();
  }

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::set<DWORD>& Threads() {
    static std::set<DWORD> threads;
    return threads;
  }
  static BOOL Copy(const char* sourcePath, const char* targetPath) {
    {
      const std::lock_guard<std::mutex> lock(Lock());
      Threads().insert(GetCurrentThreadId());
    }
    return CopyFileA(sourcePath, targetPath, FALSE);
  }
};

class CRecordedFiles : public CInstallProgress {
 public:
  void OnFile(const char* pszName) override { m_files.push_back(pszName); }
  void OnStepDone(int, int) override {}
  std::vector<std::string> m_files;
};

// The count of threads placing files at once, for one test.
class CPlacementThreads {
 public:
  explicit CPlacementThreads(int count) { SetPlacementThreadCount(count); }
  ~CPlacementThreads() { SetPlacementThreadCount(0); }
  CPlacementThreads(const CPlacementThreads&) = delete;
  CPlacementThreads& operator=(const CPlacementThreads&) = delete;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The log's lines without the time each begins with.
std::string WithoutTimes(const std::string& log) {
  std::string lines;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find('\n', start);
    end = end == std::string::npos ? log.size() : end + 1;
    const std::string line = log.substr(start, end - start);
    const size_t role = line.find(" setup: ");
    lines += role == std::string::npos ? line : line.substr(role + 1);
    start = end;
  }
  return lines;
}

size_t CountOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// What one transfer did.
struct TransferResult {
  InstallOutcome m_outcome;
  FolderSnapshot m_installed;
  std::string m_runLog;  // the install folder's path written as "{D}"
  std::vector<std::string> m_progress;
  size_t m_nCopyingThreads = 0;
  int m_nThreadsBefore = 0;
  int m_nThreadsAfter = 0;
};

// A setup folder whose records hold many files: a data folder of files of
// several sizes (one read-only, one empty), names that are placed one at a
// time among them, and records before and after.
class PlacementAtOnceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    ASSERT_TRUE(m_tree.MakeFile("setup\\TslyCap6.exe", "program"));
    ASSERT_TRUE(m_tree.MakeFile("setup\\readme.txt", "read me"));
    for (int i = 0; i < kDataFiles; ++i)
      ASSERT_TRUE(m_tree.MakeFile("setup\\data\\" + DataName(i), std::string(static_cast<size_t>(i) * 997 % 70000,
                                                                           static_cast<char>('a' + i % 26))));
    // Names that the replacement of another file uses, or that may stand
    // for another file, are placed one at a time between the others.
    for (const char* name : {"notes.old", "view.new", "~short.bin", "empty.bin"})
      ASSERT_TRUE(m_tree.MakeFile(std::string("setup\\data\\") + name, name[0] == 'e' ? "" : name));
    ASSERT_TRUE(SetFileAttributesA(m_tree.PathOf("setup\\data\\" + DataName(7)).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_FALSE(m_tree.WriteLog({"File Copy: TslyCap6.exe", "Make Dir: data", "File Copy: data\\*",
                                  "File Copy: readme.txt"},
                                 "setup\\TslUnInst.log")
                     .empty());
    // The order the search gives is the file system's: ask it.
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(m_tree.PathOf("setup\\data\\*").c_str(), &entry));
    ASSERT_TRUE(search);
    do {
      const std::string name = entry.cFileName;
      if (name != "." && name != "..") m_order.push_back(name);
    } while (FindNextFileA(search.Get(), &entry));
  }
  void TearDown() override {
    SetFileAttributesA(m_tree.PathOf("setup\\data\\" + DataName(7)).c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  static std::string DataName(int i) { return "file" + std::to_string(1000 + i) + ".bin"; }

  // The transfer into app<threads>[suffix], with its run log.
  TransferResult Transfer(int threads, const std::string& suffix = "", bool firstInstallation = true) {
    const std::string installDir = m_tree.PathOf("app" + std::to_string(threads) + suffix);
    CSetupSettings settings;
    settings.m_strSourceDir = m_tree.PathOf("setup").c_str();
    settings.m_strInstallDir = installDir.c_str();
    settings.m_bFreshInstall = firstInstallation ? 1 : 0;
    const std::string runLog = installDir + ".log";
    TransferResult result;
    CRecordedFiles progress;
    {
      const CPlacementThreads count(threads);
      const CCopyingThreads copying;
      result.m_nThreadsBefore = CountOwnThreads();
      EXPECT_TRUE(OpenSetupLog(runLog.c_str(), LogRole::kSetup));
      TransferPayload(settings, m_tree.PathOf("setup\\TslUnInst.log").c_str(), &result.m_outcome, &progress);
      CloseSetupLog();
      result.m_nThreadsAfter = CountOwnThreads();
      result.m_nCopyingThreads = CCopyingThreads::Count();
    }
    result.m_installed = TakeSnapshot(installDir, SnapshotDetail::kAttributesAndBytes);
    result.m_runLog = Replaced(WithoutTimes(ReadFileBytes(runLog)), installDir, "{D}");
    result.m_progress = progress.m_files;
    return result;
  }

  CTempTree m_tree;
  std::vector<std::string> m_order;  // the data folder's names as the search gives them
};

void ExpectSameResult(const TransferResult& one, const TransferResult& many) {
  EXPECT_EQ(one.m_installed, many.m_installed);
  EXPECT_EQ(one.m_runLog, many.m_runLog);
  EXPECT_EQ(one.m_progress, many.m_progress);
  EXPECT_EQ(one.m_outcome.m_bAllPlaced, many.m_outcome.m_bAllPlaced);
  EXPECT_EQ(one.m_outcome.m_bRestartNeeded, many.m_outcome.m_bRestartNeeded);
  EXPECT_EQ(one.m_outcome.m_nPlacedBytes, many.m_outcome.m_nPlacedBytes);
}

TEST_F(PlacementAtOnceTest, EveryFileAndLineTheSameWithOneThreadAndWithFour) {
  // A file of that name that is there already goes by the rules for an
  // earlier file, in its turn.
  for (const char* app : {"app1", "app4"})
    ASSERT_TRUE(m_tree.MakeFile(std::string(app) + "\\data\\" + DataName(40), "earlier"));
  const TransferResult one = Transfer(1);
  const TransferResult four = Transfer(4);

  EXPECT_TRUE(four.m_outcome.m_bAllPlaced);
  for (const std::string& name : m_order)
    EXPECT_EQ(ReadFileBytes(m_tree.PathOf("setup\\data\\" + name)), ReadFileBytes(m_tree.PathOf("app4\\data\\" + name)))
        << name;
  EXPECT_EQ(m_order.size() + 3, four.m_installed.size()) << "the files, the data folder, and nothing else";
  EXPECT_NE(std::string::npos,
            four.m_runLog.find("Placed over an existing file: {D}\\data\\" + DataName(40)))
      << four.m_runLog;
  // Each file's line in the search's order.
  size_t at = 0;
  for (const std::string& name : m_order) {
    const size_t line = four.m_runLog.find("{D}\\data\\" + name + "\r\n", at);
    ASSERT_NE(std::string::npos, line) << name << "\n" << four.m_runLog;
    at = line;
  }
  ExpectSameResult(one, four);

  EXPECT_EQ(1u, one.m_nCopyingThreads);
  EXPECT_GT(four.m_nCopyingThreads, 1u) << "the files were not placed at once";
  EXPECT_LE(four.m_nCopyingThreads, 4u);
  EXPECT_EQ(four.m_nThreadsBefore, four.m_nThreadsAfter) << "a thread outlived the transfer";

  // An upgrade places its files one at a time, whatever the count.
  ASSERT_TRUE(m_tree.MakeFile("app4-upgrade\\data\\" + DataName(40), "earlier"));
  const TransferResult upgrade = Transfer(4, "-upgrade", false);
  EXPECT_EQ(1u, upgrade.m_nCopyingThreads);
  EXPECT_EQ(four.m_installed, upgrade.m_installed);
  EXPECT_EQ(four.m_runLog, upgrade.m_runLog);
}

// A file that cannot be read (held without sharing) among many: its record
// ends there, with one FAILED line in its place; what the threads placed
// after it is gone again; the next record goes on. Two such files in two
// records fail in the list's order.
TEST_F(PlacementAtOnceTest, FileThatFailsAmongManyEndsItsRecordAsOneAtATime) {
  struct Case {
    const char* name;
    std::vector<size_t> held;  // positions in the data folder's search order; SIZE_MAX: readme.txt too
  };
  const Case cases[] = {
      {"the first file", {0}},
      {"one in the middle", {60}},
      {"the last file", {m_order.size() - 1}},
      {"one in the middle and one in a later record", {30, SIZE_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UniqueFile> held;
    std::vector<std::string> failing;
    for (const size_t position : c.held) {
      const std::string relative = position == SIZE_MAX ? "readme.txt" : "data\\" + m_order[position];
      held.push_back(HoldWithoutSharing(m_tree.PathOf("setup\\" + relative)));
      ASSERT_TRUE(held.back()) << relative;
      failing.push_back(relative);
    }
    const std::string suffix = "-" + std::to_string(&c - cases);
    const TransferResult one = Transfer(1, suffix);
    const TransferResult four = Transfer(4, suffix);
    held.clear();

    EXPECT_FALSE(four.m_outcome.m_bAllPlaced);
    const size_t firstHeld = c.held.front();
    for (size_t i = 0; i < m_order.size(); ++i)
      EXPECT_EQ(i < firstHeld ? 1u : 0u, four.m_installed.count("data\\" + m_order[i])) << m_order[i];
    EXPECT_EQ(c.held.back() == SIZE_MAX ? 0u : 1u, four.m_installed.count("readme.txt"));
    EXPECT_EQ(1u, four.m_installed.count("TslyCap6.exe"));
    // One FAILED line a failing file, in the list's order, and nothing
    // placed after it in its record.
    size_t at = 0;
    for (const std::string& relative : failing) {
      const size_t line = four.m_runLog.find("FAILED: place file \"{D}\\" + relative + "\": error 32 (", at);
      ASSERT_NE(std::string::npos, line) << relative << "\n" << four.m_runLog;
      at = line + 1;
    }
    EXPECT_EQ(failing.size(), CountOf(four.m_runLog, "FAILED: ")) << four.m_runLog;
    if (firstHeld + 1 < m_order.size()) {
      EXPECT_EQ(std::string::npos, four.m_runLog.find("{D}\\data\\" + m_order[firstHeld + 1]));
    }
    EXPECT_TRUE(NewCopiesLeftIn(m_tree.PathOf("app4" + suffix + "\\data")).empty());
    ExpectSameResult(one, four);
    EXPECT_EQ(four.m_nThreadsBefore, four.m_nThreadsAfter) << "a thread outlived the transfer";
  }
}

// A first installation of many files, placed at once, that cannot place one
// of them ends with 1603 and takes back everything it placed.
TEST_F(PlacementAtOnceTest, FirstInstallationThatFailsOnThreadsTakesItselfBack) {
  const CComApartment apartment;
  for (const char* folder : {"shell\\user\\Programs", "shell\\user\\Desktop", "shell\\user\\Startup",
                             "shell\\common\\Programs", "shell\\common\\Desktop", "shell\\common\\Startup"})
    ASSERT_TRUE(m_tree.MakeFolders(folder)) << folder;
  const CTestShellFolders folders(m_tree.PathOf("shell"));
  CleanProductKeys(kInstalledKeys);
  CSetupSettings settings;
  settings.m_strSourceDir = m_tree.PathOf("setup").c_str();
  settings.m_strInstallDir = m_tree.PathOf("installed\\Tessaly 6").c_str();
  settings.m_strGroupName = "Tessaly 6";
  settings.m_bFreshInstall = 1;
  const CPlacementThreads count(4);
  UniqueFile held = HoldWithoutSharing(m_tree.PathOf("setup\\data\\" + m_order[m_order.size() / 2]));
  ASSERT_TRUE(held);
  const InstallOutcome outcome = RunInstall(settings);
  held.Reset();
  CleanProductKeys(kInstalledKeys);

  EXPECT_EQ(kExitInstallFailed, ExitStatusOf(outcome));
  EXPECT_FALSE(m_tree.Exists("installed\\Tessaly 6")) << "the first installation was not taken back";
  EXPECT_EQ("<missing>", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE,
                                                          "SOFTWARE\\Wow6432Node\\Corvantis\\Tessaly 6", "Path"));
}

}  // namespace
