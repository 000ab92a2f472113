#include "uninstall/DeleteMatchingFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/Handles.h"
#include "tests/win/RemovalTestSupport.h"

namespace {

struct MatchCase {
  const char* name;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  const char* dirSuffix;  // appended to the tree's path to give the folder
  const char* pattern;
  int deleted;
  std::vector<std::string> gone;
  std::vector<std::pair<std::string, DWORD>> attributes = {};
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& entry : list)
    if (entry == item) return true;
  return false;
}

const MatchCase kCases[] = {
    {"folders that match are neither changed nor counted",
     {"sub"},
     {"a.txt", "b.dat", "sub\\c.txt"},
     "",
     "*.*",
     2,
     {"a.txt", "b.dat"}},
    {"an extension", {}, {"a.txt", "b.dat"}, "", "*.txt", 1, {"a.txt"}},
    {"one character", {}, {"a.txt", "ab.txt"}, "", "?.txt", 1, {"a.txt"}},
    {"a pattern with a folder part",
     {"sub"},
     {"a.txt", "sub\\a.txt", "sub\\b.txt"},
     "",
     "sub\\*.txt",
     2,
     {"sub\\a.txt", "sub\\b.txt"}},
    {"a folder part with a forward slash deletes in that folder only",
     {"sub"},
     {"a.txt", "sub\\a.txt", "sub\\b.txt"},
     "",
     "sub/*.txt",
     2,
     {"sub\\a.txt", "sub\\b.txt"}},
    {"a folder part two deep",
     {"a\\b"},
     {"x.dll", "a\\x.dll", "a\\b\\x.dll"},
     "",
     "a\\b\\x.dll",
     1,
     {"a\\b\\x.dll"}},
    {"a folder ending in a backslash", {}, {"a.txt", "b.txt"}, "\\", "a.txt", 1, {"a.txt"}},
    {"a folder ending in a slash", {}, {"a.txt", "b.txt"}, "/", "a.txt", 1, {"a.txt"}},
    {"a folder below the tree", {"sub"}, {"a.txt", "sub\\a.txt"}, "\\sub", "*.txt", 1, {"sub\\a.txt"}},
    {"read-only and hidden files",
     {},
     {"ro.txt", "hidden.txt", "both.txt"},
     "",
     "*.txt",
     3,
     {"ro.txt", "hidden.txt", "both.txt"},
     {{"ro.txt", FILE_ATTRIBUTE_READONLY},
      {"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
      {"both.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}},
    {"nothing matches", {}, {"a.txt"}, "", "*.xyz", 0, {}},
    {"a pattern naming a folder", {"sub"}, {"sub\\a.txt"}, "", "sub", 0, {}},
    {"a missing folder", {}, {"a.txt"}, "\\nowhere", "*.*", 0, {}},
    {"an empty pattern", {"sub"}, {"a.txt"}, "", "", 0, {}},
};

TEST(DeleteMatchingFilesTest, DeletesAndCountsTheMatchingFiles) {
  for (const MatchCase& c : kCases) {
    CTempTree tree;
    ASSERT_TRUE(tree.IsValid());
    for (const std::string& folder : c.folders) ASSERT_TRUE(tree.MakeFolders(folder)) << c.name;
    for (const std::string& file : c.files) ASSERT_TRUE(tree.MakeFile(file)) << c.name;
    for (const auto& [file, attributes] : c.attributes) {
      ASSERT_TRUE(SetFileAttributesA(tree.PathOf(file).c_str(), attributes)) << c.name;
      ASSERT_EQ(attributes, AttributesOf(tree.PathOf(file)) & attributes) << c.name << ": " << file;
    }

    const std::string dir = tree.Root() + c.dirSuffix;
    EXPECT_EQ(c.deleted, DeleteMatchingFiles(dir.c_str(), c.pattern)) << c.name;

    for (const auto* list : {&c.folders, &c.files})
      for (const std::string& item : *list)
        EXPECT_EQ(!Contains(c.gone, item), tree.Exists(item)) << c.name << ": " << item;
  }
}

TEST(DeleteMatchingFilesTest, AnEmptyFolderMeansTheCurrentDirectory) {
  CTempTree tree;
  ASSERT_TRUE(tree.MakeFile("a.txt"));
  ASSERT_TRUE(tree.MakeFile("b.txt"));
  char saved[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof saved, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(tree.Root().c_str()));
  const int deleted = DeleteMatchingFiles("", "a.txt");
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(1, deleted);
  EXPECT_FALSE(tree.Exists("a.txt"));
  EXPECT_TRUE(tree.Exists("b.txt"));
}

TEST(DeleteMatchingFilesTest, AFileInUseStaysAndIsNotCounted) {
  CTempTree tree;
  ASSERT_TRUE(tree.MakeFile("busy.dll"));
  ASSERT_TRUE(tree.MakeFile("free.dll"));
  UniqueFile busy(CreateFileA(tree.PathOf("busy.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(busy.IsValid());
  EXPECT_EQ(1, DeleteMatchingFiles(tree.Root().c_str(), "*.dll"));
  EXPECT_TRUE(tree.Exists("busy.dll"));
  EXPECT_FALSE(tree.Exists("free.dll"));
  busy.Reset();
  EXPECT_EQ(1, DeleteMatchingFiles(tree.Root().c_str(), "*.dll"));
  EXPECT_FALSE(tree.Exists("busy.dll"));
}

// "a" followed by `stars` wildcards and ".txt": matches "a.txt" whatever its length.
std::string PatternOfLength(size_t length) { return "a" + std::string(length - 5, '*') + ".txt"; }

TEST(DeleteMatchingFilesTest, ASearchPathOfTheFullBufferIsSearched) {
  // 230 + "\" + 28 = 259 bytes, the longest that fits with its terminator.
  CTempTree tree;
  const std::string folder = tree.MakeFolderOfLength(230);
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(WriteFileBytes(folder + "\\a.txt", "x"));
  EXPECT_EQ(1, DeleteMatchingFiles(folder.c_str(), PatternOfLength(28).c_str()));
  EXPECT_FALSE(PathExists(folder + "\\a.txt"));
}

TEST(DeleteMatchingFilesTest, ASearchPathPastTheBufferIsSkippedWithoutTouchingAnything) {
  // 230 + "\" + 29 = 260 bytes: no room for the terminator. The file's own
  // path would fit, yet nothing is searched.
  CTempTree tree;
  const std::string folder = tree.MakeFolderOfLength(230);
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(WriteFileBytes(folder + "\\a.txt", "x"));
  ASSERT_TRUE(SetFileAttributesA((folder + "\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(0, DeleteMatchingFiles(folder.c_str(), PatternOfLength(29).c_str()));
  EXPECT_TRUE(PathExists(folder + "\\a.txt"));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), AttributesOf(folder + "\\a.txt") & FILE_ATTRIBUTE_READONLY);
}

TEST(DeleteMatchingFilesTest, AMatchWhosePathIsPastTheBufferIsPassedOver) {
  // folder of 200 bytes: "\" and a 58-byte name make 259 bytes, which fits;
  // a 59-byte name makes 260, which does not.
  CTempTree tree;
  const std::string folder = tree.MakeFolderOfLength(200);
  ASSERT_FALSE(folder.empty());
  const std::string fits = std::string(54, 'f') + ".txt";
  const std::string tooLong = std::string(55, 'g') + ".txt";
  ASSERT_TRUE(WriteFileBytes(folder + "\\" + fits, "x"));
  ASSERT_TRUE(WriteFileBytes(folder + "\\" + tooLong, "x"));
  ASSERT_TRUE(SetFileAttributesW(WidePathOf(folder + "\\" + tooLong).c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(1, DeleteMatchingFiles(folder.c_str(), "*.txt"));
  EXPECT_FALSE(PathExists(folder + "\\" + fits));
  EXPECT_TRUE(PathExists(folder + "\\" + tooLong));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN), AttributesOf(folder + "\\" + tooLong) & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace
