#include "uninstall/UninstallRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/SetupSettings.h"
#include "core/RegistryEntries.h"
#include "core/ProductNames.h"
#include "install/WriteRegistryEntries.h"
#include "tests/win/RemovalTestSupport.h"
#include "tests/win/ShellFolders.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "tests/support/SettingsGuard.h"

using namespace registry32;

namespace {

const char kMaker[] = "SOFTWARE\\Corvantis";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kDefaultShellFolders[] = ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA match;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &match));
  if (!search) return names;
  do {
    const std::string name = match.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search.Get(), &match));
  std::sort(names.begin(), names.end());
  return names;
}

// An installation in a fresh tree: "app\Tessaly 6" with its files and log,
// a program group "My Group" of the current user with desktop and startup
// links, the registry entries, and the shell folders of all users, of the
// current user and of the ".DEFAULT" profile pointed into the tree.
class UninstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    for (const char* owner : {"user", "common", "default"})
      for (const char* folder : {"Programs", "Desktop", "Startup"})
        ASSERT_TRUE(m_tree.MakeFolders(std::string(owner) + "\\" + folder));
    ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
    m_folders = std::make_unique<CTestShellFolders>(m_tree.Root());
    for (const char* name : {"Programs", "Desktop", "Startup"}) {
      m_defaultFolders.emplace_back(HKEY_USERS, kDefaultShellFolders, name);
      ASSERT_TRUE(SetText(HKEY_USERS, kDefaultShellFolders, name, m_tree.PathOf(std::string("default\\") + name)));
    }
    GetCurrentDirectoryA(sizeof m_savedDir, m_savedDir);
    CleanProductKeys(kEveryProductKey);
    // The neighbours that every run must leave alone.
    for (const char* file : {"user\\Programs\\keep.txt", "common\\Desktop\\Other.lnk", "default\\Startup\\Other.lnk",
                             "user\\Programs\\Other Group\\Other.lnk", "app\\other.txt"})
      ASSERT_TRUE(m_tree.MakeFile(file));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_savedDir);  // the run leaves the drive's root current
    CleanProductKeys(kEveryProductKey);
    for (const CSavedValue& value : m_defaultFolders) value.Restore();
    m_folders.reset();
  }

  std::string InstallDir() const { return m_tree.PathOf("app\\Tessaly 6"); }
  void Run() { RunUninstall((InstallDir() + "\\").c_str()); }

  void InstallFilesAndLog() {
    for (const char* file : {"TslyCap6.exe", "TslyCap6.chm", "plugins\\jpeg.dll", "plugins\\tiff.dll", "x64\\hook.dll"})
      ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\" + std::string(file)));
    for (const char* link : {"user\\Programs\\My Group\\Tessaly 6.lnk", "user\\Programs\\My Group\\Help.lnk",
                             "user\\Desktop\\Tessaly 6.lnk", "user\\Startup\\Tessaly 6.lnk"})
      ASSERT_TRUE(m_tree.MakeFile(link));
    const std::string group = "{T}\\user\\Programs\\My Group";
    ASSERT_FALSE(m_tree
                     .WriteLog({"File Copy: TslyCap6.exe", "File Copy: Help.chm>TslyCap6.chm", "Make Dir: plugins",
                                "Make Dir: x64", "File Copy: plugins\\*.dll", "File Copy x64: x64\\hook.dll", "",
                                "Made Dir: " + group, "Shell Link: " + group + "\\Tessaly 6.lnk",
                                "Shell Link: " + group + "\\Help.lnk", "Shell Link: {T}\\user\\Desktop\\Tessaly 6.lnk",
                                "Shell Link: {T}\\user\\Startup\\Tessaly 6.lnk"},
                               "app\\Tessaly 6\\TslUnInst.log")
                     .empty());
  }

  void AppendToLog(const std::string& line) {
    const std::string log = InstallDir() + "\\TslUnInst.log";
    UniqueFile file(CreateFileA(log.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.IsValid());
    const std::string text = line + "\r\n";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  }

  void InstallRegistryEntries() {
    SetupSettings.m_strInstallDir = InstallDir().c_str();
    SetupSettings.m_nVerMajor = 6;
    WriteRegistryEntries(SetupSettings);
    ASSERT_EQ(InstallDir(), GetText(HKEY_LOCAL_MACHINE, kProductKey, "Path"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kProductKey, "Hotkey", "F12"));
    ASSERT_TRUE(SetText(HKEY_USERS, std::string(".DEFAULT\\") + kProductKey, "Hotkey", "F11"));
  }

  // The shortcuts and group of the fixed name where no log names them.
  void MakeFixedNameShortcuts() {
    for (const char* owner : {"common", "user", "default"})
      for (const char* file : {"Programs\\Tessaly 6\\Tessaly 6.lnk", "Programs\\Tessaly 6\\readme.txt",
                               "Desktop\\Tessaly 6.lnk", "Startup\\Tessaly 6.lnk"})
        ASSERT_TRUE(m_tree.MakeFile(std::string(owner) + "\\" + file));
  }

  void ExpectRegistryEntriesGone() const {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      EXPECT_FALSE(KeyExists(root, kProductKey));
      EXPECT_FALSE(KeyExists(root, kMaker));
    }
    EXPECT_FALSE(KeyExists(HKEY_USERS, std::string(".DEFAULT\\") + kProductKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAppPathKey));
  }

  void ExpectFixedNameShortcutsGone() const {
    for (const char* owner : {"common", "user", "default"})
      for (const char* item : {"Programs\\Tessaly 6", "Desktop\\Tessaly 6.lnk", "Startup\\Tessaly 6.lnk"})
        EXPECT_FALSE(m_tree.Exists(std::string(owner) + "\\" + item)) << owner << "\\" << item;
  }

  void ExpectNeighboursKept() const {
    for (const char* file : {"user\\Programs\\keep.txt", "common\\Desktop\\Other.lnk", "default\\Startup\\Other.lnk",
                             "user\\Programs\\Other Group\\Other.lnk", "app\\other.txt"})
      EXPECT_TRUE(m_tree.Exists(file)) << file;
  }

  CTempTree m_tree;
  std::unique_ptr<CTestShellFolders> m_folders;
  std::vector<CSavedValue> m_defaultFolders;
  CSettingsGuard m_settings;
  char m_savedDir[MAX_PATH] = "";
};

TEST_F(UninstallRunTest, EverythingOfTheInstallationGoes) {
  InstallFilesAndLog();
  InstallRegistryEntries();
  MakeFixedNameShortcuts();

  Run();
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6")) << "files, subfolders, the log and the folder itself";
  EXPECT_TRUE(m_tree.Exists("app"));
  for (const char* link : {"user\\Programs\\My Group", "user\\Desktop\\Tessaly 6.lnk", "user\\Startup\\Tessaly 6.lnk"})
    EXPECT_FALSE(m_tree.Exists(link)) << link;
  ExpectRegistryEntriesGone();
  ExpectFixedNameShortcutsGone();
  ExpectNeighboursKept();
  EXPECT_EQ((std::vector<std::string>{"Other Group", "keep.txt"}), NamesIn(m_tree.PathOf("user\\Programs")));
}

TEST_F(UninstallRunTest, AUsersOwnFileKeepsTheFolderAndNothingElse) {
  InstallFilesAndLog();
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\my notes.txt"));
  SetFileAttributesA(m_tree.PathOf("app\\Tessaly 6\\TslUnInst.log").c_str(), FILE_ATTRIBUTE_READONLY);
  InstallRegistryEntries();

  Run();
  EXPECT_EQ(std::vector<std::string>{"my notes.txt"}, NamesIn(InstallDir()));
  EXPECT_FALSE(m_tree.Exists("user\\Programs\\My Group"));
  ExpectRegistryEntriesGone();
  ExpectNeighboursKept();
}

TEST_F(UninstallRunTest, AnEarlierLogThatNoRecordNamesKeepsTheFolder) {
  InstallFilesAndLog();
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\TslyCap5.exe"));
  ASSERT_TRUE(m_tree.MakeFile("user\\Desktop\\Tessaly 5.lnk"));
  ASSERT_FALSE(m_tree
                   .WriteLog({"File Copy: TslyCap5.exe", "Shell Link: {T}\\user\\Desktop\\Tessaly 5.lnk"},
                             "app\\Tessaly 6\\install.log")
                   .empty());

  Run();
  EXPECT_EQ(std::vector<std::string>{"install.log"}, NamesIn(InstallDir()));
  EXPECT_FALSE(m_tree.Exists("user\\Desktop\\Tessaly 5.lnk"));
  EXPECT_FALSE(m_tree.Exists("user\\Programs\\My Group"));
}

// A log is held open while it is read, so only the other log can name it.
TEST_F(UninstallRunTest, AnEarlierLogThatTheNewLogNamesGoesWithTheFolder) {
  InstallFilesAndLog();
  AppendToLog("File Del: install.log");
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\TslyCap5.exe"));
  ASSERT_FALSE(m_tree.WriteLog({"File Copy: TslyCap5.exe"}, "app\\Tessaly 6\\install.log").empty());

  Run();
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6"));
}

TEST_F(UninstallRunTest, WithoutAnyLogTheFixedNameShortcutsOfEveryoneStillGo) {
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\TslyCap6.exe"));
  InstallRegistryEntries();
  MakeFixedNameShortcuts();

  Run();
  ExpectRegistryEntriesGone();
  ExpectFixedNameShortcutsGone();
  ExpectNeighboursKept();
  EXPECT_EQ(std::vector<std::string>{"TslyCap6.exe"}, NamesIn(InstallDir())) << "no log names it";
}

TEST_F(UninstallRunTest, AGroupWithASubfolderLosesItsFilesButStays) {
  MakeFixedNameShortcuts();
  ASSERT_TRUE(m_tree.MakeFile("default\\Programs\\Tessaly 6\\Extras\\tool.lnk"));

  Run();
  EXPECT_EQ(std::vector<std::string>{"Extras"}, NamesIn(m_tree.PathOf("default\\Programs\\Tessaly 6")));
  EXPECT_TRUE(m_tree.Exists("default\\Programs\\Tessaly 6\\Extras\\tool.lnk"));
  EXPECT_FALSE(m_tree.Exists("common\\Programs\\Tessaly 6"));
  EXPECT_FALSE(m_tree.Exists("user\\Programs\\Tessaly 6"));
}

TEST_F(UninstallRunTest, AShellFolderTooLongForThePathPassesOverOnlyItsOwnAction) {
  // Read whole, but with "\Tessaly 6.lnk" or "\Tessaly 6\" the path would
  // not fit; and one too long to be read at all.
  ASSERT_TRUE(SetText(HKEY_USERS, kDefaultShellFolders, "Desktop", "C:\\" + std::string(500, 'd')));
  ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs", "C:\\" + std::string(600, 'p')));
  MakeFixedNameShortcuts();

  Run();
  EXPECT_FALSE(m_tree.Exists("default\\Startup\\Tessaly 6.lnk")) << "the other actions still run";
  EXPECT_FALSE(m_tree.Exists("default\\Programs\\Tessaly 6"));
  EXPECT_FALSE(m_tree.Exists("common\\Desktop\\Tessaly 6.lnk"));
  EXPECT_FALSE(m_tree.Exists("common\\Startup\\Tessaly 6.lnk"));
  EXPECT_FALSE(m_tree.Exists("user\\Programs\\Tessaly 6"));
}

TEST_F(UninstallRunTest, OwnedImageTypesGoBackDuringTheRun) {
  if (KeyExists(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts"))
    GTEST_SKIP() << "the user's FileExts key exists";
  struct Type {
    const char* extension;
    bool existed;
  };
  std::vector<CSavedValue> saved;
  std::vector<Type> types;
  for (const char* extension : {".png", ".jpg", ".gif"}) {
    saved.emplace_back(HKEY_CLASSES_ROOT, extension, nullptr);
    saved.emplace_back(HKEY_CLASSES_ROOT, extension, "TslyCapOld");
    types.push_back({extension, KeyExists(HKEY_CLASSES_ROOT, extension)});
  }
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".png", nullptr, "C:\\Tessaly 6\\TslyCap6.exe"));
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".png", "TslyCapOld", "pngfile"));
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".jpg", nullptr, "TslyCap6.exe"));
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".gif", nullptr, "giffile"));
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".gif", "TslyCapOld", "TslyCap6.exe"));
  InstallFilesAndLog();

  Run();
  EXPECT_EQ("pngfile", GetText(HKEY_CLASSES_ROOT, ".png", nullptr));
  EXPECT_EQ("<missing>", GetText(HKEY_CLASSES_ROOT, ".png", "TslyCapOld"));
  EXPECT_EQ("<missing>", GetText(HKEY_CLASSES_ROOT, ".jpg", nullptr));
  EXPECT_EQ("giffile", GetText(HKEY_CLASSES_ROOT, ".gif", nullptr));
  EXPECT_EQ("TslyCap6.exe", GetText(HKEY_CLASSES_ROOT, ".gif", "TslyCapOld"));
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6"));

  for (const CSavedValue& value : saved) value.Restore();
  for (const Type& type : types)
    if (!type.existed) DeleteTree(HKEY_CLASSES_ROOT, "", type.extension);
}

}  // namespace
