#include "install/InstallRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ExitStatus.h"
#include "core/SetupLog.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/win/PlacementFixture.h"
#include "tests/win/RemovalTestSupport.h"
#include "tests/support/ShellFolders.h"

namespace {

std::string ReadBytes(const std::string& path) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

// A setup folder with a payload, an install folder "app\Tessaly 6", and the
// shell folders of a user and of all users, all in one fresh tree.
class InstallRunTest : public ::testing::Test {
 protected:
  // Setup holds one for its whole run; the shortcuts need it.
  const CComApartment m_apartment;
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    for (const char* folder : {"setup", "user\\Programs", "user\\Desktop", "user\\Startup", "common\\Programs",
                               "common\\Desktop", "common\\Startup"})
      ASSERT_TRUE(m_tree.MakeFolders(folder)) << folder;
    m_folders = std::make_unique<CTestShellFolders>(m_tree.Root());
    m_settings = CSetupSettings();
    m_settings.m_strSourceDir = m_tree.PathOf("setup").c_str();
    m_settings.m_strInstallDir = InstallDir().c_str();
    m_settings.m_strGroupName = "Tessaly 6";
    m_settings.m_bFreshInstall = 1;
    m_settings.m_nVerMajor = 6;
    m_settings.m_nVerMinor = 2;
    m_settings.m_nVerBuild = 1;
    m_settings.m_nVerRevision = 3;
    CleanProductKeys(kInstalledKeys);
    SetArchiveName(nullptr);
  }
  void TearDown() override {
    SetArchiveName(nullptr);
    CleanProductKeys(kInstalledKeys);
    m_folders.reset();
  }

  // The runtime's own copy of the environment is what the install run reads.
  static void SetArchiveName(const char* path) { _putenv((std::string("sfxname=") + (path ? path : "")).c_str()); }

  std::string InstallDir() const { return m_tree.PathOf("app\\Tessaly 6"); }
  std::string Installed(const std::string& name) const { return ReadBytes(InstallDir() + "\\" + name); }

  // The payload list's lines, with the files they name.
  void Payload(const std::vector<std::string>& files, const std::vector<std::string>& list) {
    for (const std::string& file : files) ASSERT_TRUE(m_tree.MakeFile("setup\\" + file, "new " + file));
    m_list = m_tree.WriteLog(list, "setup\\TslUnInst.log");
    ASSERT_FALSE(m_list.empty());
  }

  std::string GroupLinks(const std::string& group) const {
    const std::string dir = m_folders->UserPrograms() + "\\" + group;
    return "Shell Link: " + dir + "\\Tessaly 6.lnk\r\nShell Link: " + dir + "\\Tessaly 6 Help.lnk\r\nShell Link: " + dir +
           "\\Read about Tessaly 6.lnk\r\nShell Link: " + dir + "\\Uninstall Tessaly 6.lnk\r\n";
  }

  CTempTree m_tree;
  std::unique_ptr<CTestShellFolders> m_folders;
  CSetupSettings m_settings;
  std::string m_list;
};

TEST_F(InstallRunTest, FreshInstallationLeavesFilesLogLinksAndEntries) {
  Payload({"TslyCap6.exe", "readme.txt"}, {"File Copy: TslyCap6.exe", "File Copy: readme.txt", "Make Dir: skins"});
  m_settings.m_bDesktopIcon = 1;
  const InstallOutcome outcome = RunInstall(m_settings);

  EXPECT_TRUE(outcome.m_bAllPlaced);
  EXPECT_FALSE(outcome.m_bRestartNeeded);
  EXPECT_EQ("new TslyCap6.exe", Installed("TslyCap6.exe"));
  EXPECT_TRUE(m_tree.Exists("app\\Tessaly 6\\skins"));
  const std::string group = m_folders->UserPrograms() + "\\Tessaly 6";
  EXPECT_EQ(ReadBytes(m_list) + "\r\nFile Overwrite: TslUnInst.jnl\r\nMade Dir: " + group + "\r\n" + GroupLinks("Tessaly 6") +
                "Shell Link: " + m_folders->UserDesktop() + "\\Tessaly 6.lnk\r\n",
            Installed("TslUnInst.log"));
  EXPECT_EQ("A", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Corvantis\\Tessaly 6", "AllUsers"));
  EXPECT_EQ(InstallDir(),
            registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Corvantis\\Tessaly 6", "Path"));
  EXPECT_EQ("6.02.01", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE,
                                            "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                            "Tessaly 6",
                                            "DisplayVersion"));
}

TEST_F(InstallRunTest, AllUsersFallingBackIsRegisteredAsCurrentUser) {
  Payload({"TslyCap6.exe"}, {"File Copy: TslyCap6.exe"});
  shell_folders::SetShellFolder(HKEY_LOCAL_MACHINE, "Common Programs", "C:");
  m_settings.m_bAllUsers = 1;
  RunInstall(m_settings);
  EXPECT_EQ(0, m_settings.m_bAllUsers);
  EXPECT_EQ("A", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Corvantis\\Tessaly 6", "AllUsers"));
  EXPECT_TRUE(PathExists(m_folders->UserPrograms() + "\\Tessaly 6\\Tessaly 6.lnk"));
}

TEST_F(InstallRunTest, UpgradeClearsTheEarlierShortcutsAndDroppedFilesFirst) {
  // The earlier installation: its group "Old Group" under the user's
  // Programs, its log, and files of which the new version drops one.
  const std::string oldGroup = m_folders->UserPrograms() + "\\Old Group";
  ASSERT_TRUE(m_tree.MakeFolders("user\\Programs\\Accessories"));  // a Programs folder is never bare
  ASSERT_TRUE(m_tree.MakeFile("user\\Programs\\Old Group\\Tessaly 6.lnk", "old link"));
  ASSERT_TRUE(m_tree.MakeFile("user\\Desktop\\Tessaly 6.lnk", "old desktop link"));
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\legacy.dll", "old"));
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\data.bin", "old data"));
  ASSERT_FALSE(m_tree.WriteLog({"File Copy: legacy.dll", "", "Made Dir: " + oldGroup,
                                "Shell Link: " + oldGroup + "\\Tessaly 6.lnk",
                                "Shell Link: " + m_folders->UserDesktop() + "\\Tessaly 6.lnk"},
                               "app\\Tessaly 6\\TslUnInst.log")
                   .empty());
  // "File Del: data.bin" must act before the copy brings the new data.bin.
  Payload({"TslyCap6.exe", "data.bin"},
          {"File Del: legacy.dll", "File Del: data.bin", "File Copy: TslyCap6.exe", "File Copy: data.bin"});
  m_settings.m_bFreshInstall = 0;
  m_settings.m_strGroupName = "New Group";
  m_settings.m_bDesktopIcon = 0;
  RunInstall(m_settings);

  EXPECT_FALSE(PathExists(oldGroup));
  EXPECT_FALSE(m_tree.Exists("user\\Desktop\\Tessaly 6.lnk"));
  EXPECT_EQ("<missing>", Installed("legacy.dll"));
  EXPECT_EQ("new data.bin", Installed("data.bin"));
  EXPECT_TRUE(PathExists(m_folders->UserPrograms() + "\\New Group\\Tessaly 6.lnk"));
  // The earlier log's records are gone with it.
  EXPECT_EQ(std::string::npos, Installed("TslUnInst.log").find("Old Group"));
}

// An installation older still kept its shortcuts and group in "install.log":
// an upgrade takes those away too, and then the ones of "TslUnInst.log".
TEST_F(InstallRunTest, UpgradeClearsWhatAnOldInstallLogNames) {
  const std::string olderGroup = m_folders->UserPrograms() + "\\Older Group";
  const std::string oldGroup = m_folders->UserPrograms() + "\\Old Group";
  ASSERT_TRUE(m_tree.MakeFolders("user\\Programs\\Accessories"));  // a Programs folder is never bare
  ASSERT_TRUE(m_tree.MakeFile("user\\Programs\\Older Group\\Tessaly 6.lnk", "older link"));
  ASSERT_TRUE(m_tree.MakeFile("user\\Startup\\Tessaly 6.lnk", "older startup link"));
  ASSERT_TRUE(m_tree.MakeFile("user\\Programs\\Old Group\\Tessaly 6.lnk", "old link"));
  ASSERT_TRUE(m_tree.MakeFile("user\\Desktop\\Other.lnk", "someone's link"));
  ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
  ASSERT_FALSE(m_tree.WriteLog({"Made Dir: " + olderGroup, "Shell Link: " + olderGroup + "\\Tessaly 6.lnk",
                                "Shell Link: " + m_folders->UserStartup() + "\\Tessaly 6.lnk"},
                               "app\\Tessaly 6\\install.log")
                   .empty());
  ASSERT_FALSE(m_tree.WriteLog({"Made Dir: " + oldGroup, "Shell Link: " + oldGroup + "\\Tessaly 6.lnk"},
                               "app\\Tessaly 6\\TslUnInst.log")
                   .empty());
  Payload({"TslyCap6.exe"}, {"File Copy: TslyCap6.exe"});
  m_settings.m_bFreshInstall = 0;
  m_settings.m_strGroupName = "New Group";
  RunInstall(m_settings);

  EXPECT_FALSE(PathExists(olderGroup));
  EXPECT_FALSE(m_tree.Exists("user\\Startup\\Tessaly 6.lnk"));
  EXPECT_FALSE(PathExists(oldGroup));
  EXPECT_TRUE(m_tree.Exists("user\\Programs\\Accessories"));
  EXPECT_TRUE(m_tree.Exists("user\\Desktop\\Other.lnk")) << "named by no log";
  EXPECT_TRUE(PathExists(m_folders->UserPrograms() + "\\New Group\\Tessaly 6.lnk"));
}

TEST_F(InstallRunTest, FreshInstallationLeavesWhatAFoundLogNames) {
  ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
  ASSERT_TRUE(m_tree.MakeFile("user\\Desktop\\Other.lnk", "someone's link"));
  ASSERT_FALSE(m_tree.WriteLog({"Shell Link: " + m_folders->UserDesktop() + "\\Other.lnk"},
                               "app\\Tessaly 6\\TslUnInst.log")
                   .empty());
  Payload({"TslyCap6.exe", "keep.txt"}, {"File Del: keep.txt", "File Copy: TslyCap6.exe"});
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\keep.txt", "mine"));
  RunInstall(m_settings);
  EXPECT_TRUE(m_tree.Exists("user\\Desktop\\Other.lnk"));
  EXPECT_EQ("mine", Installed("keep.txt"));
}

TEST_F(InstallRunTest, SettingsFilesFromTheArchivesFolderOnly) {
  Payload({"TslyCap6.exe"}, {"File Copy: TslyCap6.exe"});
  ASSERT_TRUE(m_tree.MakeFile("archive\\TslyCap6.ini", "ini"));
  ASSERT_TRUE(m_tree.MakeFile("archive\\TslyCap6.reg", "reg"));
  struct Case {
    const char* sfxname;  // "{T}" stands for the tree
    bool copied;
  };
  for (const Case c : {Case{"{T}\\archive\\Tessaly6.exe", true}, Case{"Tessaly6.exe", false}, Case{nullptr, false}}) {
    DeleteFileA((InstallDir() + "\\TslyCap6.ini").c_str());
    DeleteFileA((InstallDir() + "\\TslyCap6.reg").c_str());
    std::string value = c.sfxname ? c.sfxname : "";
    if (value.rfind("{T}", 0) == 0) value.replace(0, 3, m_tree.Root());
    SetArchiveName(c.sfxname ? value.c_str() : nullptr);
    RunInstall(m_settings);
    EXPECT_EQ(c.copied ? "ini" : "<missing>", Installed("TslyCap6.ini")) << value;
    EXPECT_EQ(c.copied ? "reg" : "<missing>", Installed("TslyCap6.reg")) << value;
    EXPECT_EQ(std::string::npos, Installed("TslUnInst.log").find("TslyCap6.ini")) << "never logged";
  }
}

// The disk fills up while an upgrade copies: every file the run replaced,
// deleted ("File Del: " records, among them the only file of a subfolder
// that the new version names) or made is the earlier version's again, byte
// for byte with its attributes, the earlier log and shortcuts stay, nothing
// of the keeping is left, and the run ends as not placed (1603).
TEST_F(InstallRunTest, DiskThatFillsHalfwayThroughAnUpgradeLeavesTheEarlierVersionWhole) {
  const std::vector<std::string> names = {"TslyCap6.exe", "a.dat", "b.dat", "c.dat", "legacy.dll", "legacy.hlp",
                                          "plugins\\old.plg"};
  for (const std::string& name : names) ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\" + name, "old " + name));
  ASSERT_TRUE(SetFileAttributesA((InstallDir() + "\\c.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesA((InstallDir() + "\\a.dat").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA((InstallDir() + "\\legacy.dll").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesA((InstallDir() + "\\plugins\\old.plg").c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::string oldGroup = m_folders->UserPrograms() + "\\Old Group";
  ASSERT_TRUE(m_tree.MakeFile("user\\Programs\\Old Group\\Tessaly 6.lnk", "old link"));
  ASSERT_FALSE(m_tree.WriteLog({"File Copy: TslyCap6.exe", "File Copy: *.dat", "", "Made Dir: " + oldGroup,
                                "Shell Link: " + oldGroup + "\\Tessaly 6.lnk"},
                               "app\\Tessaly 6\\TslUnInst.log")
                   .empty());
  // new.dat is new to this version: it goes again with the rest.
  // The subfolder comes out empty once its file is kept aside, and goes
  // as a "Make Dir: " folder of the new version's list.
  Payload({"TslyCap6.exe", "a.dat", "new.dat", "b.dat", "c.dat"},
          {"File Del: legacy.*", "File Del: plugins\\*.plg", "Make Dir: plugins", "File Copy: TslyCap6.exe",
           "File Copy: a.dat", "File Copy: new.dat", "File Copy: b.dat", "File Copy: c.dat"});
  const auto before = TakeSnapshot(InstallDir(), SnapshotDetail::kAttributesAndBytes);
  m_settings.m_bFreshInstall = 0;
  m_settings.m_strGroupName = "New Group";

  InstallOutcome outcome;
  {
    // Room for the install log, placed first, the first three files and
    // three bytes of the fourth.
    CDiskWithRoom disk(ReadBytes(m_list).size() + std::string("new TslyCap6.exe").size() +
                       std::string("new a.dat").size() + std::string("new new.dat").size() + 3);
    outcome = RunInstall(m_settings);
    ASSERT_LE(2u, CDiskWithRoom::Partials().size()) << "b.dat and c.dat both met the full disk";
  }

  EXPECT_FALSE(outcome.m_bAllPlaced);
  EXPECT_EQ(kExitInstallFailed, ExitStatusOf(outcome));
  EXPECT_EQ(before, TakeSnapshot(InstallDir(), SnapshotDetail::kAttributesAndBytes));
  EXPECT_TRUE(m_tree.Exists("user\\Programs\\Old Group\\Tessaly 6.lnk"));
  EXPECT_FALSE(PathExists(m_folders->UserPrograms() + "\\New Group"));
  EXPECT_TRUE(NewCopiesLeftIn(InstallDir()).empty());
  for (const PendingOperation& operation : ReadPendingOperations())
    EXPECT_FALSE(LiesUnder(operation.m_strSource, m_tree.Root())) << operation.m_strSource;
}

TEST_F(InstallRunTest, OutcomeTellsWhatWasNotPlaced) {
  Payload({"readme.txt"}, {"File Copy: TslyCap6.exe", "File Copy: readme.txt"});
  // Over an earlier installation: a first one would take itself back.
  m_settings.m_bFreshInstall = 0;
  const InstallOutcome missing = RunInstall(m_settings);
  EXPECT_FALSE(missing.m_bAllPlaced) << "the main program was asked for and is not there";
  EXPECT_EQ("new readme.txt", Installed("readme.txt")) << "every step still runs";
  EXPECT_NE("<missing>", Installed("TslUnInst.log"));

  ASSERT_TRUE(m_tree.MakeFile("setup\\TslyCap6.exe", "new TslyCap6.exe"));
  UniqueFile held(CreateFileA((InstallDir() + "\\readme.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  ASSERT_TRUE(held);
  const InstallOutcome inUse = RunInstall(m_settings);
  EXPECT_TRUE(inUse.m_bAllPlaced);
  EXPECT_TRUE(inUse.m_bRestartNeeded);
}

// A first installation that cannot place every file takes back what it
// placed and made, by the uninstaller's rules, and makes no shortcut and no
// registry entry: nothing tells a tool that the product is there. The run
// log lists what failed, then what was taken back. A folder that held
// something before keeps it.
TEST_F(InstallRunTest, FailedFirstInstallationTakesItselfBack) {
  for (const bool folderHeldAFile : {false, true}) {
    SCOPED_TRACE(folderHeldAFile ? "folder with a user's file" : "new folder");
    CleanProductKeys(kInstalledKeys);
    if (folderHeldAFile) {
      ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\notes.txt", "the user's"));
    }
    Payload({"TslyCap6.exe", "skins\\blue.skn"},
            {"File Copy: TslyCap6.exe", "Make Dir: skins", "File Copy: skins\\*.skn", "File Copy: missing.dll",
             "File Copy: readme.txt > read me.txt"});
    const std::string runLog = m_tree.PathOf(folderHeldAFile ? "run2.log" : "run1.log");
    ASSERT_TRUE(OpenSetupLog(runLog.c_str(), LogRole::kSetup));
    const InstallOutcome outcome = RunInstall(m_settings);
    CloseSetupLog();

    EXPECT_FALSE(outcome.m_bAllPlaced);
    EXPECT_EQ(kExitInstallFailed, ExitStatusOf(outcome));
    if (folderHeldAFile) {
      EXPECT_EQ((FolderSnapshot{{"notes.txt", "the user's"}}), TakeSnapshot(InstallDir()));
      ASSERT_TRUE(DeleteFileA((InstallDir() + "\\notes.txt").c_str()));
      ASSERT_TRUE(RemoveDirectoryA(InstallDir().c_str()));
    } else {
      EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6"));
    }
    EXPECT_EQ("<missing>", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Corvantis\\Tessaly 6",
                                                   "Path"));
    EXPECT_EQ("<missing>", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE,
                                                   "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
                                                   "Uninstall\\Tessaly 6",
                                                   "UninstallString"));
    EXPECT_FALSE(PathExists(m_folders->UserPrograms() + "\\Tessaly 6"));
    EXPECT_FALSE(PathExists(m_folders->UserDesktop() + "\\Tessaly 6.lnk"));

    const std::string log = ReadBytes(runLog);
    const std::string d = InstallDir();
    const size_t failed = log.find("FAILED: place file (not in the setup folder)");
    const size_t takenBack = log.find("the first installation into " + d + " is taken back");
    ASSERT_NE(std::string::npos, failed) << log;
    ASSERT_NE(std::string::npos, takenBack) << log;
    EXPECT_LT(failed, takenBack) << log;
    for (const std::string& line : {"File deleted: " + d + "\\TslyCap6.exe", "File deleted: " + d + "\\skins\\blue.skn",
                                    "Folder removed: " + d + "\\skins", "File deleted: " + d + "\\TslUnInst.log"})
      EXPECT_LT(takenBack, log.find(line)) << line << "\n" << log;
  }
}

}  // namespace

// What the run told a listener, in order.
class CRecordedProgress : public CInstallProgress {
 public:
  void OnFile(const char* pszName) override { m_events.push_back(std::string("file ") + pszName); }
  void OnStepDone(int nDone, int nTotal) override {
    m_events.push_back("step " + std::to_string(nDone) + "/" + std::to_string(nTotal));
  }
  std::vector<std::string> m_events;
};

TEST_F(InstallRunTest, ProgressNamesEachFileAndCountsEachStepOfThePlan) {
  ASSERT_TRUE(m_tree.MakeFile("setup\\pictures\\one.png", "1"));
  ASSERT_TRUE(m_tree.MakeFile("setup\\pictures\\two.png", "2"));
  Payload({"TslyCap6.exe", "readme.txt"},
          {"File Copy: TslyCap6.exe", "Make Dir: pictures", "File Copy: pictures\\*.png", "",
           "File Copy: readme.txt > read me.txt"});
  CRecordedProgress progress;
  const InstallOutcome outcome = RunInstall(m_settings, &progress);

  EXPECT_TRUE(outcome.m_bAllPlaced);
  EXPECT_EQ("new TslyCap6.exe", Installed("TslyCap6.exe"));
  EXPECT_EQ("2", Installed("pictures\\two.png"));
  EXPECT_EQ("new readme.txt", Installed("read me.txt"));
  // One step a line of the list, the empty one too; each file before its step ends.
  const std::vector<std::string> expected = {
      "file TslyCap6.exe", "step 1/5", "step 2/5", "file pictures\\one.png", "file pictures\\two.png", "step 3/5",
      "step 4/5", "file read me.txt", "step 5/5"};
  EXPECT_EQ(expected, progress.m_events);
}
