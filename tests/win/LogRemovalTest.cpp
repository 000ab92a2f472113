#include "uninstall/LogRemoval.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/InsideFolder.h"
#include "core/InstallLog.h"
#include "core/KeptAside.h"
#include "tests/support/UnixLink.h"
#include "tests/win/RemovalTestSupport.h"
#include "uninstall/OwnedRemoval.h"

namespace {

// A tree of folders and files, a log, and which of them the removal takes.
struct RemovalCase {
  const char* name;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::vector<std::string> log;  // "{T}" stands for the tree's path
  std::vector<std::string> gone;
  std::vector<std::pair<std::string, DWORD>> attributes = {};
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

void MakeTree(const CTempTree& tree, const RemovalCase& c) {
  ASSERT_TRUE(tree.IsValid());
  for (const std::string& folder : c.folders) ASSERT_TRUE(tree.MakeFolders(folder)) << c.name << ": " << folder;
  for (const std::string& file : c.files) ASSERT_TRUE(tree.MakeFile(file)) << c.name << ": " << file;
  for (const auto& [file, attributes] : c.attributes) {
    ASSERT_TRUE(SetFileAttributesA(tree.PathOf(file).c_str(), attributes)) << c.name << ": " << file;
    ASSERT_EQ(attributes, AttributesOf(tree.PathOf(file)) & attributes) << c.name << ": " << file;
  }
  for (const std::string& item : c.gone)
    ASSERT_TRUE(Contains(c.folders, item) || Contains(c.files, item)) << c.name << ": gone but never made: " << item;
}

// Everything the case made is there afterwards unless it is one of `gone`.
void ExpectOnlyGoneRemoved(const CTempTree& tree, const RemovalCase& c) {
  for (const auto* list : {&c.folders, &c.files})
    for (const std::string& item : *list)
      EXPECT_EQ(!Contains(c.gone, item), tree.Exists(item)) << c.name << ": " << item;
}

std::string LineOfLength(const std::string& start, size_t length, const std::string& rest) {
  return start + std::string(length - start.size(), ' ') + rest;
}

// Files named by every kind of file record, and "Make Dir: " folders.
const RemovalCase kLoggedFilesCases[] = {
    {"installed name behind the arrow", {}, {"a.txt", "b.txt"}, {"File Copy: a.txt>b.txt"}, {"b.txt"}},
    {"blanks around the arrow", {}, {"a.txt", "b.txt"}, {"File Copy: a.txt  >\t b.txt"}, {"b.txt"}},
    {"a plain name", {}, {"a.txt", "b.txt"}, {"File Copy: a.txt"}, {"a.txt"}},
    {"trailing blanks and tabs cut", {}, {"a.txt"}, {"File Copy: a.txt  \t "}, {"a.txt"}},
    {"note cut off", {}, {"old.exe", "other.exe"}, {"File Del: old.exe | note"}, {"old.exe"}},
    {"an arrow behind the note has no effect",
     {},
     {"old.exe", "new.exe"},
     {"File Del: old.exe | moved>new.exe"},
     {"old.exe"}},
    {"x64 and ind files wherever they are",
     {},
     {"x64.dll", "ind.dll", "other.dll"},
     {"File Copy x64: x64.dll", "File Copy ind: ind.dll"},
     {"x64.dll", "ind.dll"}},
    {"overwrite and del records",
     {},
     {"settings.ini", "old.exe", "keep.exe"},
     {"File Overwrite: settings.ini", "File Del: old.exe"},
     {"settings.ini", "old.exe"}},
    {"pattern in a subfolder, also foreign, read-only and hidden files",
     {"plugins"},
     {"plugins\\a.dll", "plugins\\foreign.dll", "plugins\\ro.dll", "plugins\\hidden.dll", "plugins\\both.dll",
      "plugins\\readme.txt", "top.dll"},
     {"File Copy: plugins\\*.dll"},
     {"plugins\\a.dll", "plugins\\foreign.dll", "plugins\\ro.dll", "plugins\\hidden.dll", "plugins\\both.dll"},
     {{"plugins\\ro.dll", FILE_ATTRIBUTE_READONLY},
      {"plugins\\hidden.dll", FILE_ATTRIBUTE_HIDDEN},
      {"plugins\\both.dll", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}},
    {"two blanks name a file with a leading blank", {}, {"a.txt"}, {"File Copy:  a.txt"}, {}},
    {"a tag in other case or behind a blank", {}, {"a.txt", "b.txt"}, {"file copy: a.txt", " File Copy: b.txt"}, {}},
    {"an empty installed name", {}, {"a.txt"}, {"File Copy: a.txt >", "File Copy: a.txt > | b.txt"}, {}},
    {"only the first 511 bytes of a long line count",
     {},
     {"b.txt", "x.txt"},
     {LineOfLength("File Copy: b.txt", 511, "x.txt")},
     {"b.txt"}},
    {"the rest of a long line is a line of its own",
     {},
     {"b.txt", "c.txt"},
     {LineOfLength("File Copy: b.txt", 511, "File Del: c.txt")},
     {"b.txt", "c.txt"}},
    // Made folders go deepest first, whatever the order of their records.
    {"three levels of made folders in natural order",
     {"a", "a\\b", "a\\b\\c"},
     {"a\\b\\c\\f.txt"},
     {"Make Dir: a", "Make Dir: a\\b", "Make Dir: a\\b\\c", "File Copy: a\\b\\c\\f.txt"},
     {"a", "a\\b", "a\\b\\c", "a\\b\\c\\f.txt"}},
    {"three levels in mixed order", {"a", "a\\b", "a\\b\\c"}, {}, {"Make Dir: a\\b", "Make Dir: a", "Make Dir: a\\b\\c"},
     {"a", "a\\b", "a\\b\\c"}},
    {"a parent written with a slash or a trailing backslash",
     {"a", "a\\b"},
     {},
     {"Make Dir: a/", "Make Dir: a\\", "Make Dir: a/b"},
     {"a", "a\\b"}},
    {"a file of the user keeps the made folders above it",
     {"a", "a\\b", "a\\b\\c"},
     {"a\\b\\user.txt"},
     {"Make Dir: a", "Make Dir: a\\b", "Make Dir: a\\b\\c"},
     {"a\\b\\c"}},
    {"a parent that no record names stays", {"p", "p\\q"}, {}, {"Make Dir: p\\q"}, {"p\\q"}},
    {"a folder empty once its files are gone",
     {"sub"},
     {"sub\\a.txt"},
     {"Make Dir: sub", "File Copy: sub\\a.txt"},
     {"sub", "sub\\a.txt"}},
    {"a made folder with trailing blanks", {"sub"}, {}, {"Make Dir: sub \t "}, {"sub"}},
    {"a made folder with files of the user", {"sub"}, {"sub\\user.txt"}, {"Make Dir: sub"}, {}},
    {"shortcut and group records are another pass's",
     {"made"},
     {"link.lnk"},
     {"Shell Link: {T}\\link.lnk", "Made Dir: {T}\\made"},
     {}},
};

TEST(LogRemovalTest, RemoveLoggedFilesOfEveryFileRecord) {
  for (const RemovalCase& c : kLoggedFilesCases) {
    CTempTree tree;
    ASSERT_NO_FATAL_FAILURE(MakeTree(tree, c));
    const std::string log = tree.WriteLog(c.log);
    ASSERT_FALSE(log.empty()) << c.name;
    RemoveLoggedFiles(log.c_str(), tree.Root().c_str(), nullptr);
    ExpectOnlyGoneRemoved(tree, c);
    EXPECT_TRUE(tree.Exists("TslUnInst.log")) << c.name;
  }
}

TEST(LogRemovalTest, RemoveLoggedFilesOfOneTagStillRemovesMadeFolders) {
  const RemovalCase c = {"File Del: only",
                         {"empty", "full"},
                         {"a.txt", "x64.dll", "o.ini", "old.txt", "full\\a.dll"},
                         {"File Copy: a.txt", "File Copy x64: x64.dll", "File Overwrite: o.ini", "File Del: old.txt",
                          "Make Dir: empty", "Make Dir: full", "File Copy: full\\a.dll"},
                         {"old.txt", "empty"}};
  CTempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeTree(tree, c));
  RemoveLoggedFiles(tree.WriteLog(c.log).c_str(), tree.Root().c_str(), kTagFileDel);
  ExpectOnlyGoneRemoved(tree, c);
}

TEST(LogRemovalTest, RemoveLoggedFilesWithABaseEndingInABackslash) {
  // The uninstall run hands its installation folder over in this form.
  const RemovalCase c = {"base with backslash", {"sub"}, {"a.txt", "b.txt"}, {"File Copy: a.txt", "Make Dir: sub"},
                         {"a.txt", "sub"}};
  CTempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeTree(tree, c));
  RemoveLoggedFiles(tree.WriteLog(c.log).c_str(), (tree.Root() + "\\").c_str(), nullptr);
  ExpectOnlyGoneRemoved(tree, c);
}

// Shortcuts and group folders named by absolute paths.
const RemovalCase kLinksAndMadeDirsCases[] = {
    {"a shortcut",
     {"Group"},
     {"Group\\Tessaly 6.lnk", "Group\\other.lnk"},
     {"Shell Link: {T}\\Group\\Tessaly 6.lnk"},
     {"Group\\Tessaly 6.lnk"}},
    {"a missing shortcut does not stop the pass",
     {},
     {"b.lnk"},
     {"Shell Link: {T}\\missing.lnk", "Shell Link: {T}\\b.lnk"},
     {"b.lnk"}},
    {"a group emptied by its shortcuts goes with its empty Programs folder",
     {"Menu", "Menu\\Programs", "Menu\\Programs\\Group"},
     {"Menu\\Programs\\Group\\a.lnk", "Menu\\Programs\\Group\\b.lnk", "Menu\\other.txt"},
     {"Made Dir: {T}\\Menu\\Programs\\Group", "Shell Link: {T}\\Menu\\Programs\\Group\\a.lnk",
      "Shell Link: {T}\\Menu\\Programs\\Group\\b.lnk"},
     {"Menu\\Programs\\Group\\a.lnk", "Menu\\Programs\\Group\\b.lnk", "Menu\\Programs\\Group", "Menu\\Programs"}},
    {"the climb goes on through empty parents up to the first one with content",
     {"top", "top\\Start Menu", "top\\Start Menu\\Programs", "top\\Start Menu\\Programs\\Group"},
     {"top\\keep.txt"},
     {"Made Dir: {T}\\top\\Start Menu\\Programs\\Group"},
     {"top\\Start Menu\\Programs\\Group", "top\\Start Menu\\Programs", "top\\Start Menu"}},
    {"a group folder named with a trailing backslash",
     {"top", "top\\Programs", "top\\Programs\\Group"},
     {"top\\keep.txt"},
     {"Made Dir: {T}\\top\\Programs\\Group\\"},
     {"top\\Programs\\Group", "top\\Programs"}},
    {"a group with files of the user stays, and so does its parent",
     {"Programs", "Programs\\Group"},
     {"Programs\\Group\\user.lnk"},
     {"Made Dir: {T}\\Programs\\Group"},
     {}},
    {"a missing group ends its climb at once", {"Programs"}, {}, {"Made Dir: {T}\\Programs\\Gone"}, {}},
    {"file and subfolder records are another pass's",
     {"sub"},
     {"a.txt"},
     {"File Copy: a.txt", "File Del: a.txt", "Make Dir: sub"},
     {}},
};

TEST(LogRemovalTest, RemoveLinksAndMadeDirs) {
  for (const RemovalCase& c : kLinksAndMadeDirsCases) {
    CTempTree tree;
    ASSERT_NO_FATAL_FAILURE(MakeTree(tree, c));
    // The log lies in the tree's root, so no climb passes beyond the tree.
    const std::string log = tree.WriteLog(c.log);
    ASSERT_FALSE(log.empty()) << c.name;
    RemoveLinksAndMadeDirs(log.c_str());
    ExpectOnlyGoneRemoved(tree, c);
  }
}

TEST(LogRemovalTest, TheClimbEndsBelowTheFolderThatHeldTheLog) {
  // Nothing but the chain below the tree, and the log elsewhere: the climb
  // takes every folder up to the owned one, which stays, empty.
  CTempTree tree;
  ASSERT_TRUE(tree.MakeFolders("Programs\\Group"));
  CTempTree logHolder;
  const std::string heldLog = logHolder.WriteLog({"Made Dir: " + tree.PathOf("Programs\\Group")});
  const COwnedFolders owned({{OwnedKind::kInstallFolder, tree.Root().c_str()}});
  RemoveLinksAndMadeDirs(heldLog.c_str(), owned);
  EXPECT_FALSE(tree.Exists("Programs"));
  EXPECT_TRUE(PathExists(tree.Root()));
}

// A tree with an installation, its scope's shell folders, and what lies
// around them; the owned folders as the uninstaller would list them.
class OwnedTree {
 public:
  OwnedTree() {
    for (const char* folder : {"inst\\sub", "menu\\Programs\\Group", "menu\\Programs\\Other Vendor", "desk", "start",
                               "outside\\empty", "outside\\group"})
      EXPECT_TRUE(m_tree.MakeFolders(folder)) << folder;
    for (const char* file : {"inst\\any.lnk", "menu\\Programs\\Group\\Tessaly 6.lnk", "menu\\Programs\\Group\\Tessaly 6 Help.lnk",
                             "menu\\Programs\\Other Vendor\\Other.lnk", "menu\\Tessaly 6.lnk", "desk\\Tessaly 6.lnk",
                             "desk\\Other Vendor.lnk", "start\\Tessaly 6.lnk", "outside\\Tessaly 6.lnk", "outside\\a.txt",
                             "outside\\b.dll", "outside\\group\\Tessaly 6.lnk", "inst\\sub\\a.txt", "inst\\sub\\b.dll"})
      EXPECT_TRUE(m_tree.MakeFile(file)) << file;
  }
  std::vector<OwnedFolder> Owned() const {
    return {{OwnedKind::kInstallFolder, Path("inst")},
            {OwnedKind::kPrograms, Path("menu\\Programs")},
            {OwnedKind::kDesktop, Path("desk")},
            {OwnedKind::kStartup, Path("start")}};
  }
  CString Path(const char* relative) const { return m_tree.PathOf(relative).c_str(); }
  const CTempTree& Tree() const { return m_tree; }

 private:
  CTempTree m_tree;
};

TEST(LogRemovalTest, RecordsOutsideWhatTheInstallationOwnsAreLeft) {
  OwnedTree owned;
  const CTempTree& tree = owned.Tree();
  char windows[MAX_PATH] = "";
  ASSERT_NE(0u, GetWindowsDirectoryA(windows, sizeof windows));
  const std::string windowsLink = std::string(windows) + "\\Tessaly 6 removal test.lnk";
  ASSERT_TRUE(WriteFileBytes(windowsLink, "link"));
  const std::vector<std::string> added = {
      "Shell Link: " + windowsLink,
      "Shell Link: {T}\\outside\\Tessaly 6.lnk",
      "Shell Link: {T}\\desk\\Other Vendor.lnk",
      "Shell Link: {T}\\menu\\Programs\\Other Vendor\\Other.lnk",
      "Shell Link: {T}\\menu\\Tessaly 6.lnk",
      "Shell Link: {T}\\desk\\..\\outside\\Tessaly 6.lnk",
      "Shell Link: \\\\127.0.0.1\\c$\\Tessaly 6.lnk",
      "Shell Link: \\\\?\\UNC\\127.0.0.1\\c$\\Tessaly 6.lnk",
      "Shell Link: \\\\?\\{T}\\outside\\Tessaly 6.lnk",
      "Made Dir: {T}\\outside\\empty",
      "Made Dir: {T}\\desk\\..\\outside\\empty",
      "Made Dir: {T}\\menu\\Programs",
      "Made Dir: {T}",
  };
  std::vector<std::string> log = {"Shell Link: {T}\\menu\\Programs\\Group\\Tessaly 6.lnk",
                                  "Shell Link: {T}\\menu\\Programs\\Group\\Tessaly 6 Help.lnk",
                                  "Shell Link: {T}\\desk\\Tessaly 6.lnk", "Shell Link: {T}\\start\\Tessaly 6.lnk",
                                  "Shell Link: {T}\\inst\\any.lnk", "Made Dir: {T}\\menu\\Programs\\Group"};
  log.insert(log.begin(), added.begin(), added.end());
  const std::string logPath = tree.WriteLog(log, "inst\\TslUnInst.log");
  ASSERT_FALSE(logPath.empty());
  {
    const COwnedFolders folders(owned.Owned());
    RemoveLinksAndMadeDirs(logPath.c_str(), folders);
  }

  for (const char* gone : {"menu\\Programs\\Group", "desk\\Tessaly 6.lnk", "start\\Tessaly 6.lnk", "inst\\any.lnk"})
    EXPECT_FALSE(tree.Exists(gone)) << gone;
  for (const char* kept : {"outside\\Tessaly 6.lnk", "outside\\empty", "desk\\Other Vendor.lnk",
                           "menu\\Programs\\Other Vendor\\Other.lnk", "menu\\Tessaly 6.lnk", "menu\\Programs"})
    EXPECT_TRUE(tree.Exists(kept)) << kept;
  EXPECT_TRUE(PathExists(windowsLink));
  DeleteFileA(windowsLink.c_str());

  // The owned Programs folder stays even once nothing else is in it.
  ASSERT_TRUE(DeleteFileA(owned.Path("menu\\Programs\\Other Vendor\\Other.lnk")));
  ASSERT_TRUE(RemoveDirectoryA(owned.Path("menu\\Programs\\Other Vendor")));
  ASSERT_TRUE(tree.MakeFolders("menu\\Programs\\Group\\Sub"));
  const std::string again = tree.WriteLog({"Made Dir: {T}\\menu\\Programs\\Group\\Sub"}, "inst\\TslUnInst.log");
  {
    const COwnedFolders folders(owned.Owned());
    RemoveLinksAndMadeDirs(again.c_str(), folders);
  }
  EXPECT_FALSE(tree.Exists("menu\\Programs\\Group"));
  EXPECT_TRUE(tree.Exists("menu\\Programs"));
}

// A group folder that is a link to a folder elsewhere: its name lies inside
// Programs, what it leads to does not. The check is the open handle's.
TEST(LogRemovalTest, AFolderLinkOnTheWayLeadsNowhere) {
  OwnedTree owned;
  const CTempTree& tree = owned.Tree();
  ASSERT_TRUE(MakeUnixFolderLink(tree.PathOf("menu\\Programs\\Linked"), tree.PathOf("outside\\group")));
  ASSERT_TRUE(MakeUnixFolderLink(tree.PathOf("menu\\Programs\\Emptied"), tree.PathOf("outside\\empty")));
  const std::string logPath =
      tree.WriteLog({"Shell Link: {T}\\menu\\Programs\\Linked\\Tessaly 6.lnk", "Made Dir: {T}\\menu\\Programs\\Emptied",
                     "Shell Link: {T}\\desk\\Tessaly 6.lnk"},
                    "inst\\TslUnInst.log");
  {
    const COwnedFolders folders(owned.Owned());
    RemoveLinksAndMadeDirs(logPath.c_str(), folders);
  }
  EXPECT_TRUE(tree.Exists("outside\\group\\Tessaly 6.lnk"));
  EXPECT_TRUE(tree.Exists("outside\\empty"));
  EXPECT_FALSE(tree.Exists("desk\\Tessaly 6.lnk")) << "the plain record beside them still acts";
}

// The subfolder is plain when its name is checked and a link to a folder
// outside by the time its files are deleted.
std::string g_strSwapFolder, g_strSwapTarget;
unsigned long AttributesThenSwap(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (!g_strSwapFolder.empty() && lstrcmpiA(path, g_strSwapFolder.c_str()) == 0) {
    const std::string folder = g_strSwapFolder;
    g_strSwapFolder.clear();
    if (!MoveFileA(folder.c_str(), (folder + " moved").c_str()) || !MakeUnixFolderLink(folder, g_strSwapTarget))
      ADD_FAILURE() << "could not swap " << folder;
  }
  return attributes;
}

// Deleted, or kept aside by an upgrade's keeper: either acts through the
// handle that was checked.
TEST(LogRemovalTest, AFolderSwappedForALinkAfterItsCheckLeadsNowhere) {
  for (const bool keeping : {false, true}) {
    SCOPED_TRACE(keeping ? "kept aside" : "deleted");
    OwnedTree owned;
    const CTempTree& tree = owned.Tree();
    g_strSwapFolder = tree.PathOf("inst\\sub");
    g_strSwapTarget = tree.PathOf("outside");
    CKeptAside keeper;
    if (keeping) ASSERT_TRUE(keeper.Begin(owned.Path("inst")));
    SetAttributesQuery(AttributesThenSwap);
    const std::string logPath = tree.WriteLog({"File Copy: sub\\a.txt", "File Del: sub\\*.dll", "Make Dir: sub\\empty"},
                                              "inst\\TslUnInst.log");
    RemoveLoggedFiles(logPath.c_str(), owned.Path("inst"), keeping ? kTagFileDel : nullptr, keeping ? &keeper : nullptr);
    SetAttributesQuery(nullptr);
    EXPECT_TRUE(g_strSwapFolder.empty()) << "the check never asked about the folder";
    for (const char* kept : {"outside\\a.txt", "outside\\b.dll", "outside\\empty"}) EXPECT_TRUE(tree.Exists(kept)) << kept;
    EXPECT_TRUE(tree.Exists("inst\\sub moved\\a.txt"));
    if (keeping) {
      EXPECT_FALSE(tree.Exists("inst\\~tslkept\\1")) << "nothing of outside was kept";
      keeper.RollBack();
      EXPECT_TRUE(tree.Exists("outside\\b.dll"));
    }
    DeleteFileA(tree.PathOf("inst\\sub").c_str());
    RemoveDirectoryA(tree.PathOf("inst\\sub").c_str());
  }
}

TEST(LogRemovalTest, AMissingLogChangesNothing) {
  const RemovalCase c = {"missing log",
                         {"sub", "Group"},
                         {"a.txt", "Group\\a.lnk"},
                         {},  // no log written
                         {}};
  CTempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeTree(tree, c));
  const std::string missing = tree.PathOf("TslUnInst.log");
  RemoveLinksAndMadeDirs(missing.c_str());
  RemoveLoggedFiles(missing.c_str(), tree.Root().c_str(), nullptr);
  RemoveLoggedFiles(missing.c_str(), tree.Root().c_str(), kTagFileDel);
  ExpectOnlyGoneRemoved(tree, c);
}

// A folder below the base that is a junction (or a symbolic link) leads
// somewhere else: no record is followed through it, whatever it names, while
// the same records act on an ordinary folder. Wine cannot make a junction,
// so the file system's answer for that one folder says it is one.
std::string g_strJunction;
unsigned long AttributesWithJunction(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || lstrcmpiA(path, g_strJunction.c_str()) != 0) return attributes;
  return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
}

TEST(LogRemovalTest, NothingIsFollowedThroughAJunction) {
  const std::vector<std::string> log = {"File Copy: link\\a.txt", "File Del: link\\*.dll", "Make Dir: link\\sub",
                                        "File Copy: plain\\a.txt", "Make Dir: plain\\sub"};
  const RemovalCase c = {"junction",
                         {"link\\sub", "plain\\sub"},
                         {"link\\a.txt", "link\\b.dll", "plain\\a.txt"},
                         log,
                         {"plain\\a.txt", "plain\\sub"}};
  CTempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeTree(tree, c));
  g_strJunction = tree.PathOf("link");
  SetAttributesQuery(AttributesWithJunction);
  EXPECT_FALSE(ResolvesInsideFolder(tree.Root().c_str(), "link\\a.txt"));
  EXPECT_TRUE(ResolvesInsideFolder(tree.Root().c_str(), "link")) << "the link itself is what a record acts on";
  EXPECT_TRUE(ResolvesInsideFolder(tree.Root().c_str(), "plain\\a.txt"));
  RemoveLoggedFiles(tree.WriteLog(c.log).c_str(), tree.Root().c_str(), nullptr);
  SetAttributesQuery(nullptr);
  ExpectOnlyGoneRemoved(tree, c);

  // The file system's own answer: an ordinary folder, followed.
  EXPECT_TRUE(ResolvesInsideFolder(tree.Root().c_str(), "link\\a.txt"));
}

}  // namespace
