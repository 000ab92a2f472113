#include "uninstall/UninstallRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/SetupSettings.h"
#include "core/RegistryEntries.h"
#include "core/ProductNames.h"
#include "install/WriteRegistryEntries.h"
#include "uninstall/ProfileFolders.h"
#include "tests/win/RemovalTestSupport.h"
#include "tests/support/ShellFolders.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/LoadedProfile.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"

using namespace registry32;

namespace {

const char kMaker[] = "SOFTWARE\\Corvantis";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Another user, signed in while the uninstall runs: a SID that no account
// of the test machine has.
const char kOtherSid[] = "S-1-5-21-1111-2222-3333-1001";
// What setup makes in a program group.
const char* const kGroupLinks[] = {"Tessaly 6.lnk", "Tessaly 6 Help.lnk", "Read about Tessaly 6.lnk",
                                   "Uninstall Tessaly 6.lnk"};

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
// links, the registry entries, and the shell folders of all users and of
// the current user pointed into the tree. A second user is signed in, with
// the profile folder "default" of the tree and their shell folders in it.
class UninstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    for (const char* owner : {"user", "common", "default"})
      for (const char* folder : {"Programs", "Desktop", "Startup"})
        ASSERT_TRUE(m_tree.MakeFolders(std::string(owner) + "\\" + folder));
    ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
    m_folders = std::make_unique<CTestShellFolders>(m_tree.Root());
    m_other = std::make_unique<CLoadedProfile>(kOtherSid, m_tree.PathOf("other.hive"), m_tree.PathOf("default"));
    ASSERT_TRUE(m_other->IsLoaded());
    for (const char* name : {"Programs", "Desktop", "Startup"})
      ASSERT_TRUE(m_other->SetShellFolder(name, m_tree.PathOf(std::string("default\\") + name)));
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
    SetLinkAnswer(nullptr);
    m_other.reset();
    m_folders.reset();
  }

  std::string InstallDir() const { return m_tree.PathOf("app\\Tessaly 6"); }
  void Run() { RunUninstall((InstallDir() + "\\").c_str()); }

  void InstallFilesAndLog() {
    for (const char* file : {"TslyCap6.exe", "TslyCap6.chm", "plugins\\jpeg.dll", "plugins\\tiff.dll", "x64\\hook.dll"})
      ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\" + std::string(file)));
    for (const char* link : {"user\\Programs\\My Group\\Tessaly 6.lnk", "user\\Programs\\My Group\\Tessaly 6 Help.lnk",
                             "user\\Desktop\\Tessaly 6.lnk", "user\\Startup\\Tessaly 6.lnk"})
      ASSERT_TRUE(m_tree.MakeFile(link));
    const std::string group = "{T}\\user\\Programs\\My Group";
    ASSERT_FALSE(m_tree
                     .WriteLog({"File Copy: TslyCap6.exe", "File Copy: Help.chm>TslyCap6.chm", "Make Dir: plugins",
                                "Make Dir: x64", "File Copy: plugins\\*.dll", "File Copy x64: x64\\hook.dll", "",
                                "Made Dir: " + group, "Shell Link: " + group + "\\Tessaly 6.lnk",
                                "Shell Link: " + group + "\\Tessaly 6 Help.lnk", "Shell Link: {T}\\user\\Desktop\\Tessaly 6.lnk",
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
    m_settings.m_strInstallDir = InstallDir().c_str();
    m_settings.m_nVerMajor = 6;
    WriteRegistryEntries(m_settings);
    ASSERT_EQ(InstallDir(), GetText(HKEY_LOCAL_MACHINE, kProductKey, "Path"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kProductKey, "Hotkey", "F12"));
    ASSERT_TRUE(SetText(HKEY_USERS, std::string(".DEFAULT\\") + kProductKey, "Hotkey", "F11"));
  }

  // The shortcuts and group of the fixed name where no log names them; in
  // each group the four links that setup makes and a file of the user's.
  void MakeFixedNameShortcuts() {
    for (const char* owner : {"common", "user", "default"}) {
      for (const char* file : {"Desktop\\Tessaly 6.lnk", "Startup\\Tessaly 6.lnk", "Programs\\Tessaly 6\\readme.txt"})
        ASSERT_TRUE(m_tree.MakeFile(std::string(owner) + "\\" + file));
      for (const char* link : kGroupLinks)
        ASSERT_TRUE(m_tree.MakeFile(std::string(owner) + "\\Programs\\Tessaly 6\\" + link));
    }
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

  // Of all users and of the uninstaller's own profile everything in the
  // group goes; of the other user only what setup makes there.
  void ExpectFixedNameShortcutsGone() const {
    for (const char* owner : {"common", "user", "default"})
      for (const char* item : {"Desktop\\Tessaly 6.lnk", "Startup\\Tessaly 6.lnk"})
        EXPECT_FALSE(m_tree.Exists(std::string(owner) + "\\" + item)) << owner << "\\" << item;
    for (const char* owner : {"common", "user"})
      EXPECT_FALSE(m_tree.Exists(std::string(owner) + "\\Programs\\Tessaly 6")) << owner;
    EXPECT_EQ(std::vector<std::string>{"readme.txt"}, NamesIn(m_tree.PathOf("default\\Programs\\Tessaly 6")));
  }

  void ExpectNeighboursKept() const {
    for (const char* file : {"user\\Programs\\keep.txt", "common\\Desktop\\Other.lnk", "default\\Startup\\Other.lnk",
                             "user\\Programs\\Other Group\\Other.lnk", "app\\other.txt"})
      EXPECT_TRUE(m_tree.Exists(file)) << file;
  }

  CTempTree m_tree;
  std::unique_ptr<CTestShellFolders> m_folders;
  std::unique_ptr<CLoadedProfile> m_other;  // unloaded before the tree goes
  CSetupSettings m_settings;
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

// The uninstaller may be started from inside the installation (its own
// folder current, as a double-click leaves it): the folder goes all the same.
TEST_F(UninstallRunTest, TheFolderGoesAlsoWhenItWasTheCurrentDirectory) {
  InstallFilesAndLog();
  ASSERT_TRUE(SetCurrentDirectoryA(InstallDir().c_str()));
  Run();
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6"));
  char current[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(3u, strlen(current)) << "the drive's root is current: " << current;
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
  ASSERT_TRUE(m_tree.MakeFile("user\\Programs\\Tessaly 6\\Extras\\tool.lnk"));

  Run();
  EXPECT_EQ(std::vector<std::string>{"Extras"}, NamesIn(m_tree.PathOf("user\\Programs\\Tessaly 6")));
  EXPECT_TRUE(m_tree.Exists("user\\Programs\\Tessaly 6\\Extras\\tool.lnk"));
  EXPECT_FALSE(m_tree.Exists("common\\Programs\\Tessaly 6"));
}

TEST_F(UninstallRunTest, AShellFolderTooLongForThePathPassesOverOnlyItsOwnAction) {
  // Read whole, but with "\Tessaly 6.lnk" or "\Tessaly 6\" the path would
  // not fit; and one too long to be read at all.
  ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kShellFolders, "Desktop", "C:\\" + std::string(500, 'd')));
  ASSERT_TRUE(m_other->SetShellFolder("Desktop", m_tree.PathOf("default\\") + std::string(500, 'd')));
  ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs", "C:\\" + std::string(600, 'p')));
  MakeFixedNameShortcuts();

  Run();
  EXPECT_FALSE(m_tree.Exists("user\\Startup\\Tessaly 6.lnk")) << "the other actions still run";
  EXPECT_FALSE(m_tree.Exists("user\\Programs\\Tessaly 6"));
  EXPECT_FALSE(m_tree.Exists("default\\Startup\\Tessaly 6.lnk"));
  EXPECT_FALSE(m_tree.Exists("default\\Programs\\Tessaly 6\\Tessaly 6.lnk"));
  EXPECT_FALSE(m_tree.Exists("common\\Desktop\\Tessaly 6.lnk"));
  EXPECT_FALSE(m_tree.Exists("common\\Startup\\Tessaly 6.lnk"));
  for (const char* owner : {"user", "default"})
    EXPECT_TRUE(m_tree.Exists(std::string(owner) + "\\Desktop\\Tessaly 6.lnk")) << owner;
  EXPECT_TRUE(m_tree.Exists("common\\Programs\\Tessaly 6\\Tessaly 6.lnk"));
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

// ---------------------------------------------------------------------------
// The other user's shell folders are theirs to write, and their profile
// folder theirs to fill with links. Whatever they name, the uninstall
// deletes nothing outside that profile folder nor through a link (where
// Wine cannot make one, the test names it a link), and the shortcuts that
// it should remove still go.

namespace {

struct ForeignCase {
  const char* m_pszTestName;
  const char* m_pszValueName;      // the other user's value that points the uninstall away
  const char* m_pszValue;          // its text; "{T}" stands for the tree
  const char* m_pszDecoy;          // below the tree: what must stay as it was
  const char* m_pszLink;           // below the tree: the folder said to be a link; null for none
  const char* m_pszProfileFolder;  // ProfileImagePath when not "{T}\default"
  bool m_bOtherStartupGoes;        // the other user's own Startup link is still removed
};

std::ostream& operator<<(std::ostream& out, const ForeignCase& c) { return out << c.m_pszTestName; }

std::string g_strLinkedFolder;

bool AnswerNamedFolderIsLink(const char* path) {
  return !g_strLinkedFolder.empty() && lstrcmpiA(path, g_strLinkedFolder.c_str()) == 0;
}

std::string WithTree(const std::string& text, const std::string& tree) {
  std::string out = text;
  for (size_t at = out.find("{T}"); at != std::string::npos; at = out.find("{T}", at + tree.size()))
    out.replace(at, 3, tree);
  return out;
}

class ForeignProfileTest : public UninstallRunTest, public testing::WithParamInterface<ForeignCase> {
 protected:
  void TearDown() override {
    g_strLinkedFolder.clear();
    UninstallRunTest::TearDown();
  }
};

TEST_P(ForeignProfileTest, NothingOutsideTheProfileNorThroughALinkIsTouched) {
  const ForeignCase& c = GetParam();
  InstallFilesAndLog();
  MakeFixedNameShortcuts();
  // The decoy holds what a group or a desktop of the product's would, and
  // more; it stands for another program's folder.
  const std::string decoy = c.m_pszDecoy;
  for (const char* file : {"Tessaly 6.lnk", "Tessaly 6\\Tessaly 6.lnk", "Tessaly 6\\Uninstall Tessaly 6.lnk",
                           "Tessaly 6\\program.dll", "data.bin"})
    ASSERT_TRUE(m_tree.MakeFile(decoy + "\\" + file, std::string("decoy ") + file));
  ASSERT_TRUE(SetFileAttributesA(m_tree.PathOf(decoy + "\\data.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(m_other->SetShellFolder(c.m_pszValueName, WithTree(c.m_pszValue, m_tree.Root())));
  if (c.m_pszProfileFolder != nullptr) {
    ASSERT_TRUE(m_other->SetProfileImagePath(WithTree(c.m_pszProfileFolder, m_tree.Root())));
  }
  if (c.m_pszLink != nullptr) {
    g_strLinkedFolder = m_tree.PathOf(c.m_pszLink);
    SetLinkAnswer(AnswerNamedFolderIsLink);
  }
  const FolderSnapshot before = TakeSnapshot(m_tree.PathOf(decoy), SnapshotDetail::kAttributesAndBytes);

  Run();
  EXPECT_EQ(before, TakeSnapshot(m_tree.PathOf(decoy), SnapshotDetail::kAttributesAndBytes));
  // What the uninstall should remove still goes.
  EXPECT_FALSE(m_tree.Exists("app\\Tessaly 6"));
  EXPECT_FALSE(m_tree.Exists("user\\Programs\\My Group"));
  for (const char* owner : {"common", "user"}) {
    EXPECT_FALSE(m_tree.Exists(std::string(owner) + "\\Programs\\Tessaly 6")) << owner;
    EXPECT_FALSE(m_tree.Exists(std::string(owner) + "\\Startup\\Tessaly 6.lnk")) << owner;
  }
  EXPECT_EQ(!c.m_bOtherStartupGoes, m_tree.Exists("default\\Startup\\Tessaly 6.lnk"));
  ExpectNeighboursKept();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, ForeignProfileTest,
    testing::Values(
        ForeignCase{"ProgramsOutsideTheProfile", "Programs", "{T}\\decoy", "decoy", nullptr, nullptr, true},
        ForeignCase{"ProgramsClimbingOutOfTheProfile", "Programs", "{T}\\default\\Programs\\..\\..\\decoy", "decoy",
                    nullptr, nullptr, true},
        // A sibling whose name begins with the profile folder's.
        ForeignCase{"ProgramsInAFolderNamedLikeTheProfile", "Programs", "{T}\\default decoy", "default decoy", nullptr,
                    nullptr, true},
        ForeignCase{"ProgramsInTheLongPathForm", "Programs", "\\\\?\\{T}\\default\\Programs", "default\\Programs",
                    nullptr, nullptr, true},
        ForeignCase{"ProgramsInTheDeviceForm", "Programs", "\\\\.\\{T}\\default\\Programs", "default\\Programs",
                    nullptr, nullptr, true},
        ForeignCase{"DesktopOutsideTheProfile", "Desktop", "{T}\\decoy", "decoy", nullptr, nullptr, true},
        // Links on the way from the profile folder down to the group.
        ForeignCase{"GroupIsALink", "Programs", "{T}\\default\\Programs", "default\\Programs\\Tessaly 6",
                    "default\\Programs\\Tessaly 6", nullptr, true},
        ForeignCase{"ProgramsIsALink", "Programs", "{T}\\default\\Programs", "default\\Programs",
                    "default\\Programs", nullptr, true},
        ForeignCase{"DesktopIsALink", "Desktop", "{T}\\default\\Desktop", "default\\Desktop", "default\\Desktop",
                    nullptr, true},
        ForeignCase{"ProfileFolderIsALink", "Programs", "{T}\\default\\Programs", "default\\Programs", "default",
                    nullptr, false},
        // The profile folder that Windows records decides, not the user's values.
        ForeignCase{"ProfileRecordedElsewhere", "Programs", "{T}\\default\\Programs", "default\\Programs", nullptr,
                    "{T}\\elsewhere", false},
        ForeignCase{"ProfileOnAShare", "Programs", "{T}\\default\\Programs", "default\\Programs", nullptr,
                    "\\\\server\\share\\default", false},
        ForeignCase{"ProfileAtADriveRoot", "Programs", "{T}\\default\\Programs", "default\\Programs", nullptr, "C:\\",
                    false}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.m_pszTestName); });

}  // namespace
