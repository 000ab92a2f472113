#include "install/PayloadTransfer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SetupLog.h"
#include "core/SetupSettings.h"
#include "core/Wow64.h"
#include "framework/Handles.h"
#include "tests/win/PlacementFixture.h"
#include "tests/win/RemovalTestSupport.h"
#include "tests/support/BuildFolder.h"

namespace {

std::string ReadText(const std::string& path) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  char buffer[4096];
  DWORD got = 0;
  ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr);
  return std::string(buffer, got);
}

// A setup folder "setup" and an install folder "app\Tessaly 6" (not made)
// in a fresh tree; the settings record points at them.
class PayloadTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    ASSERT_TRUE(m_tree.MakeFolders("setup"));
    m_settings.m_strSourceDir = m_tree.PathOf("setup").c_str();
    m_settings.m_strInstallDir = m_tree.PathOf("app\\Tessaly 6").c_str();
  }

  void Payload(const std::vector<std::string>& files, const std::vector<std::string>& list) {
    for (const std::string& file : files) ASSERT_TRUE(m_tree.MakeFile("setup\\" + file, "payload " + file));
    ASSERT_FALSE(m_tree.WriteLog(list, "setup\\TslUnInst.log").empty());
  }
  InstallOutcome Transfer() {
    InstallOutcome outcome;
    TransferPayload(m_settings, m_tree.PathOf("setup\\TslUnInst.log").c_str(), &outcome);
    return outcome;
  }
  std::string Installed(const std::string& relative) const {
    return ReadText(m_tree.PathOf("app\\Tessaly 6\\" + relative));
  }

  CTempTree m_tree;
  CSetupSettings m_settings;
};

TEST_F(PayloadTransferTest, CopyRecordsOfEveryKind) {
  Payload({"TslyCap6.exe", "x64.dll", "readme.txt", "help.chm", "a.txt", "b.txt", "old.txt"},
          {"File Copy: TslyCap6.exe", "File Copy x64: x64.dll", "File Copy: readme.txt  >  Read Me.txt",
           "File Copy: *.chm", "File Overwrite: a.txt", "File Del: b.txt", "file copy: old.txt", " File Copy: old.txt"});
  const InstallOutcome outcome = Transfer();

  EXPECT_EQ("payload TslyCap6.exe", Installed("TslyCap6.exe"));
  EXPECT_EQ("payload x64.dll", Installed("x64.dll"));  // 64-bit Windows
  EXPECT_EQ("payload readme.txt", Installed("Read Me.txt"));
  EXPECT_EQ("<missing>", Installed("readme.txt"));
  EXPECT_EQ("payload help.chm", Installed("help.chm"));
  for (const char* passedOver : {"a.txt", "b.txt", "old.txt"}) EXPECT_EQ("<missing>", Installed(passedOver));
  EXPECT_TRUE(outcome.m_bAllPlaced);
  EXPECT_FALSE(outcome.m_bRestartNeeded);
}

// "File Copy x64: " counts on 64-bit Windows alone; the other records on both.
struct WindowsKindCase {
  const char* m_pszTestName;
  bool m_b64Bit;
};

class PayloadOnWindowsKindTest : public PayloadTransferTest, public testing::WithParamInterface<WindowsKindCase> {
 protected:
  void SetUp() override {
    PayloadTransferTest::SetUp();
    SetWow64Answer(GetParam().m_b64Bit ? +[] { return true; } : +[] { return false; });
  }
  void TearDown() override {
    SetWow64Answer(nullptr);
    PayloadTransferTest::TearDown();
  }
};

TEST_P(PayloadOnWindowsKindTest, X64RecordsCountOnlyOn64BitWindows) {
  Payload({"TslyCap6.exe", "x64.dll", "plugins.dll"},
          {"File Copy: TslyCap6.exe", "File Copy x64: x64.dll", "File Copy x64: plugins.dll > x64 plugins.dll"});
  const InstallOutcome outcome = Transfer();
  EXPECT_EQ("payload TslyCap6.exe", Installed("TslyCap6.exe"));
  const bool on64Bit = GetParam().m_b64Bit;
  EXPECT_EQ(on64Bit ? "payload x64.dll" : "<missing>", Installed("x64.dll"));
  EXPECT_EQ(on64Bit ? "payload plugins.dll" : "<missing>", Installed("x64 plugins.dll"));
  // A record passed over is no failure.
  EXPECT_TRUE(outcome.m_bAllPlaced);
  EXPECT_FALSE(outcome.m_bRestartNeeded);
}

INSTANTIATE_TEST_SUITE_P(Payload, PayloadOnWindowsKindTest,
                         testing::Values(WindowsKindCase{"On64BitWindows", true},
                                         WindowsKindCase{"On32BitWindows", false}),
                         [](const testing::TestParamInfo<WindowsKindCase>& info) { return info.param.m_pszTestName; });

TEST_F(PayloadTransferTest, MissingInstallFolderIsMadeByTheFirstMatchingPlainRecord) {
  Payload({"a.txt", "b.txt"}, {"Make Dir: early", "File Copy: a.txt > renamed.txt", "File Copy: nothing*.txt",
                               "File Copy: b.txt", "Make Dir: late"});
  Transfer();
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6\\early"));  // made before the install folder existed
  EXPECT_EQ("<missing>", Installed("renamed.txt"));      // a ">" record makes no folder
  EXPECT_EQ("payload b.txt", Installed("b.txt"));        // made with its parent "app"
  EXPECT_TRUE(m_tree.Exists("app\\Tessaly 6\\late"));
}

// Each FAILED line names the error of the call that failed, not that of a
// look-up or a clean-up after it: an install folder on a drive that cannot
// be written says access denied, a copy that fills the disk says so.
TEST_F(PayloadTransferTest, FailedLinesNameTheErrorOfTheCallThatFailed) {
  struct Case {
    const char* name;
    std::string installDir;  // empty: the tree's own
    size_t room;             // bytes the disk takes; SIZE_MAX: no limit
    std::string firstFailure;
  };
  // Linux's /sys refuses every new name, also to root: Wine's Z: drive
  // shows it as a folder that cannot be written.
  const Case cases[] = {
      {"drive that cannot be written", "Z:\\sys\\tsl-not-there\\Tessaly 6", SIZE_MAX,
       "FAILED: make folder \"Z:\\sys\\tsl-not-there\\Tessaly 6\": error 5 ("},
      {"disk that fills up", "", 3, "FAILED: place file \"" + m_tree.PathOf("app\\Tessaly 6\\a.txt") + "\": error 112 ("},
  };
  Payload({"a.txt"}, {"File Copy: a.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_settings.m_strInstallDir = c.installDir.empty() ? m_tree.PathOf("app\\Tessaly 6").c_str() : c.installDir.c_str();
    const std::string runLog = m_tree.PathOf(std::string("run-") + (c.installDir.empty() ? "full" : "sys") + ".log");
    ASSERT_TRUE(OpenSetupLog(runLog.c_str(), LogRole::kSetup));
    std::unique_ptr<CDiskWithRoom> disk;
    if (c.room != SIZE_MAX) disk = std::make_unique<CDiskWithRoom>(c.room);
    const InstallOutcome outcome = Transfer();
    disk.reset();
    CloseSetupLog();
    EXPECT_FALSE(outcome.m_bAllPlaced);
    const std::string log = ReadFileBytes(runLog);
    const size_t first = log.find("FAILED: ");
    ASSERT_NE(std::string::npos, first) << log;
    EXPECT_EQ(c.firstFailure, log.substr(first, c.firstFailure.size())) << log;
  }
}

// A record whose name would lead out of the install folder, or take a file
// from outside the setup folder, places nothing and counts as not placed.
TEST_F(PayloadTransferTest, RecordsLeadingOutOfTheFoldersPlaceNothing) {
  ASSERT_TRUE(m_tree.MakeFile("outside.txt", "not payload"));
  Payload({"a.txt"}, {"File Copy: a.txt", "Make Dir: ..\\made outside", "File Copy: a.txt > ..\\copied.txt",
                      "File Copy: ..\\outside.txt", "File Copy: a.txt > " + m_tree.PathOf("absolute.txt")});
  const InstallOutcome outcome = Transfer();

  EXPECT_EQ("payload a.txt", Installed("a.txt"));
  for (const char* outside : {"app\\made outside", "app\\copied.txt", "absolute.txt"})
    EXPECT_FALSE(m_tree.Exists(outside)) << outside;
  EXPECT_EQ("<missing>", Installed("outside.txt"));
  EXPECT_FALSE(outcome.m_bAllPlaced);
}

TEST_F(PayloadTransferTest, SubfolderPatternNeedsAnEarlierMakeDir) {
  Payload({"plugins\\one.dll", "plugins\\two.dll", "extras\\x.dat"},
          {"File Copy: readme.txt", "File Copy: extras\\*.dat", "Make Dir: plugins", "File Copy: plugins\\*.dll"});
  ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
  const InstallOutcome outcome = Transfer();
  EXPECT_EQ("payload plugins\\one.dll", Installed("plugins\\one.dll"));
  EXPECT_EQ("payload plugins\\two.dll", Installed("plugins\\two.dll"));
  EXPECT_EQ("<missing>", Installed("extras\\x.dat"));
  EXPECT_FALSE(outcome.m_bAllPlaced);  // asked for, never placed
}

TEST_F(PayloadTransferTest, AFolderEntryEndsItsRecordAndItsNamesakeStays) {
  Payload({"a.bin", "b.dir\\inner.txt", "c.bin"}, {"File Copy: *.*"});
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\b.dir\\mine.txt", "user's own"));
  // The order the search gives is the file system's: ask it.
  std::vector<std::string> order;
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(m_tree.PathOf("setup\\*.*").c_str(), &entry));
  ASSERT_TRUE(search);
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") order.push_back(name);
  } while (FindNextFileA(search.Get(), &entry));

  const InstallOutcome outcome = Transfer();
  EXPECT_EQ("user's own", Installed("b.dir\\mine.txt"));
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6\\b.dir.old"));
  EXPECT_EQ("<missing>", Installed("b.dir\\inner.txt"));
  bool afterFolder = false;
  for (const std::string& name : order) {
    if (name == "b.dir") {
      afterFolder = true;
      continue;
    }
    EXPECT_EQ(afterFolder ? "<missing>" : "payload " + name, Installed(name)) << name;
  }
  EXPECT_EQ(order.back() == "b.dir", outcome.m_bAllPlaced) << "files after the folder were asked for";
}

TEST_F(PayloadTransferTest, OutcomeOfFilesInUse) {
  Payload({"TslyCap6.exe", "data.bin"}, {"File Copy: TslyCap6.exe", "File Copy: data.bin"});
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\data.bin", "old data"));
  {
    // Held without sharing: neither deleted nor renamed, so it waits for the restart.
    UniqueFile held(CreateFileA(m_tree.PathOf("app\\Tessaly 6\\data.bin").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const InstallOutcome outcome = Transfer();
    EXPECT_TRUE(outcome.m_bAllPlaced);
    EXPECT_TRUE(outcome.m_bRestartNeeded);
    EXPECT_EQ("payload data.bin", Installed("data.bin.new"));
  }
  // The main program missing from the setup folder: asked for, not placed.
  ASSERT_TRUE(DeleteFileA(m_tree.PathOf("setup\\TslyCap6.exe").c_str()));
  DeleteFileA(m_tree.PathOf("app\\Tessaly 6\\TslyCap6.exe").c_str());
  const InstallOutcome missing = Transfer();
  EXPECT_FALSE(missing.m_bAllPlaced);
}

TEST_F(PayloadTransferTest, MissingPayloadListCopiesNothing) {
  InstallOutcome outcome;
  TransferPayload(m_settings, m_tree.PathOf("setup\\TslUnInst.log").c_str(), &outcome);
  EXPECT_FALSE(m_tree.Exists("app"));
}

// A library the machine has is not copied; one only the setup folder has is,
// and the setup folder's copy keeps its name after the probe.
TEST_F(PayloadTransferTest, LibraryRecordsCopyOnlyWhatTheMachineLacks) {
  char systemDir[MAX_PATH] = "";
  GetSystemDirectoryA(systemDir, sizeof systemDir);
  const std::string realLibrary = std::string(systemDir) + "\\version.dll";
  ASSERT_TRUE(CopyFileA(realLibrary.c_str(), m_tree.PathOf("setup\\version.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(realLibrary.c_str(), m_tree.PathOf("setup\\tslonly.dll").c_str(), FALSE));
  Payload({}, {"File Copy ind: version.dll", "File Copy ind: tslonly.dll > tslonly.dll"});

  // The setup folder in the search order, as it is for setup.exe itself: only
  // stepping the payload's copy aside lets the probe miss it.
  char savedDir[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof savedDir, savedDir);
  ASSERT_TRUE(SetCurrentDirectoryA(m_tree.PathOf("setup").c_str()));
  ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
  Transfer();
  SetCurrentDirectoryA(savedDir);

  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6\\version.dll"));
  EXPECT_TRUE(m_tree.Exists("app\\Tessaly 6\\tslonly.dll"));
  for (const char* name : {"version.dll", "tslonly.dll"}) {
    EXPECT_TRUE(m_tree.Exists(std::string("setup\\") + name)) << name;
    EXPECT_FALSE(m_tree.Exists(std::string("setup\\") + name + ".toinst")) << name;
  }
}

// A library of that name that this program could not load (built for
// another machine type) does not count as the machine's own: the payload's
// copy is installed. One of the program's own type counts, and neither runs.
TEST_F(PayloadTransferTest, LibraryOfAnotherMachineTypeCountsAsAbsent) {
  const std::string libraries = BuiltFile("\\tests\\win\\");
  ASSERT_TRUE(m_tree.MakeFolders("machine"));
  ASSERT_TRUE(CopyFileA((libraries + "probe_library_i386.dll").c_str(), m_tree.PathOf("machine\\tslother.dll").c_str(),
                        FALSE));
  ASSERT_TRUE(
      CopyFileA((libraries + "probe_library.dll").c_str(), m_tree.PathOf("machine\\tslsame.dll").c_str(), FALSE));
  Payload({"tslother.dll", "tslsame.dll"}, {"File Copy ind: tslother.dll", "File Copy ind: tslsame.dll"});

  // The machine's folder in the search order, as a folder on the path is.
  char savedDir[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof savedDir, savedDir);
  ASSERT_TRUE(SetCurrentDirectoryA(m_tree.PathOf("machine").c_str()));
  ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
  Transfer();
  SetCurrentDirectoryA(savedDir);

  EXPECT_EQ("payload tslother.dll", Installed("tslother.dll"));
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6\\tslsame.dll"));
  for (const char* name : {"tslother.dll", "tslsame.dll"}) {
    EXPECT_FALSE(m_tree.Exists(std::string("machine\\") + name + ".ran")) << name << " was run";
    EXPECT_TRUE(m_tree.Exists(std::string("setup\\") + name)) << name;
  }
}

TEST_F(PayloadTransferTest, CopyMatchingFilesMakesTheDestinationWithItsParents) {
  Payload({"TslUnInst.log.extra"}, {"File Copy: x"});
  const std::string dest = m_tree.PathOf("deep\\er\\est");
  CopyMatchingFiles("TslUnInst.log", dest.c_str(), m_tree.PathOf("setup").c_str());
  EXPECT_TRUE(PathExists(dest + "\\TslUnInst.log"));
  CopyMatchingFiles("absent.txt", m_tree.PathOf("other").c_str(), m_tree.PathOf("setup").c_str());
  EXPECT_FALSE(m_tree.Exists("other"));  // nothing matched, nothing made
}

}  // namespace
