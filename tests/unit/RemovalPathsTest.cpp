#include "uninstall/RemovalPaths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Cp932.h"

namespace {

const char kUntouched[] = "<untouched>";

struct SearchCase {
  const char* folder;
  const char* pattern;
  const char* expected;
};

TEST(RemovalPathsTest, SearchPathSeparatesOnlyWhereNeeded) {
  const SearchCase cases[] = {
      {"C:\\Tessaly 6", "*.dll", "C:\\Tessaly 6\\*.dll"},
      {"C:\\Tessaly 6\\", "*.dll", "C:\\Tessaly 6\\*.dll"},
      {"C:/Tessaly 6/", "*.dll", "C:/Tessaly 6/*.dll"},
      {"C:", "a.txt", "C:\\a.txt"},
      {"", "a.txt", "a.txt"},
      {nullptr, "a.txt", "a.txt"},
      {"C:\\Tessaly 6", "plugins\\*.dll", "C:\\Tessaly 6\\plugins\\*.dll"},
      {"C:\\Tessaly 6", "", "C:\\Tessaly 6\\"},
  };
  for (const SearchCase& c : cases) {
    CString path(kUntouched);
    EXPECT_TRUE(ComposeSearchPath(c.folder, c.pattern, path)) << c.pattern;
    EXPECT_EQ(CString(c.expected), path) << (c.folder ? c.folder : "(null)");
  }
}

struct MatchCase {
  const char* folder;
  const char* pattern;
  const char* name;
  const char* expected;
};

TEST(RemovalPathsTest, MatchPathKeepsThePatternsFolderPart) {
  const MatchCase cases[] = {
      {"C:\\T6", "*.txt", "a.txt", "C:\\T6\\a.txt"},
      {"C:\\T6\\", "plugins\\*.dll", "x.dll", "C:\\T6\\plugins\\x.dll"},
      {"C:\\T6", "a\\b\\*.*", "f", "C:\\T6\\a\\b\\f"},
      // A forward slash divides the pattern as Windows' search does.
      {"C:\\T6", "sub/*.txt", "a.txt", "C:\\T6\\sub/a.txt"},
      {"C:\\T6", "sub/deeper\\*.txt", "a.txt", "C:\\T6\\sub/deeper\\a.txt"},
      {"", "sub\\a.txt", "a.txt", "sub\\a.txt"},
      {"C:\\T6", "*.txt", "", "C:\\T6\\"},
  };
  for (const MatchCase& c : cases) {
    CString path(kUntouched);
    EXPECT_TRUE(ComposeMatchPath(c.folder, c.pattern, c.name, path)) << c.pattern;
    EXPECT_EQ(CString(c.expected), path) << c.pattern;
  }
}

TEST(RemovalPathsTest, PatternFolderPart) {
  const SearchCase cases[] = {
      // folder unused here: pattern -> expected folder part
      {nullptr, "*.dll", ""},
      {nullptr, "plugins\\*.dll", "plugins\\"},
      {nullptr, "a\\b\\c.txt", "a\\b\\"},
      {nullptr, "a/b\\c.txt", "a/b\\"},
      {nullptr, "a\\b/c.txt", "a\\b/"},
      {nullptr, "\\", "\\"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const SearchCase& c : cases)
    EXPECT_EQ(CString(c.expected), GetPatternFolderPart(c.pattern)) << (c.pattern ? c.pattern : "(null)");
}

TEST(RemovalPathsTest, SubfolderPathAlwaysTakesABackslash) {
  CString path;
  ASSERT_TRUE(ComposeSubfolderPath("C:\\T6", "a\\b", path));
  EXPECT_EQ(CString("C:\\T6\\a\\b"), path);
  ASSERT_TRUE(ComposeSubfolderPath("C:\\T6\\", "a", path));
  EXPECT_EQ(CString("C:\\T6\\\\a"), path);
}

// A folder "C:\ddd...d" of the given length in bytes.
std::string FolderOfLength(size_t length) { return "C:\\" + std::string(length - 3, 'd'); }

// Each composition at the bound: a path of 258 or 259 bytes fits the buffer
// with its terminator (259, 260 bytes), one of 260 (261 with it) does not.
struct BoundCase {
  size_t pathLength;
  bool fits;
};
const BoundCase kBoundCases[] = {{258, true}, {259, true}, {260, false}};

TEST(RemovalPathsTest, SearchPathAtTheBound) {
  const std::string pattern = "*.txt";
  for (const BoundCase& c : kBoundCases) {
    const std::string folder = FolderOfLength(c.pathLength - 1 - pattern.size());
    CString path(kUntouched);
    EXPECT_EQ(c.fits, ComposeSearchPath(folder.c_str(), pattern.c_str(), path)) << c.pathLength;
    if (c.fits)
      EXPECT_EQ(c.pathLength, path.Str().size());
    else
      EXPECT_EQ(CString(kUntouched), path);
  }
}

TEST(RemovalPathsTest, MatchPathAtTheBound) {
  const std::string pattern = "plugins\\*.dll";
  const std::string folder = FolderOfLength(100);
  for (const BoundCase& c : kBoundCases) {
    // folder, "\", "plugins\", name
    const std::string name = std::string(c.pathLength - folder.size() - 1 - 8 - 4, 'n') + ".dll";
    CString path(kUntouched);
    EXPECT_EQ(c.fits, ComposeMatchPath(folder.c_str(), pattern.c_str(), name.c_str(), path)) << c.pathLength;
    if (c.fits)
      EXPECT_EQ(folder + "\\plugins\\" + name, path.Str());
    else
      EXPECT_EQ(CString(kUntouched), path);
  }
}

TEST(RemovalPathsTest, MatchPathBoundCountsTheSeparatorOnlyWhenAdded) {
  // With the folder's own trailing backslash no separator is added, so the
  // same name fits that would not fit behind a folder without one.
  const std::string folder = FolderOfLength(200);
  const std::string name = std::string(59 - 4, 'n') + ".txt";  // 200 + 59 = 259
  CString path;
  EXPECT_TRUE(ComposeMatchPath((folder + "\\").c_str(), "*.txt", name.substr(1).c_str(), path));
  EXPECT_EQ(259u, path.Str().size());
  EXPECT_FALSE(ComposeMatchPath(folder.c_str(), "*.txt", name.c_str(), path));
}

TEST(RemovalPathsTest, SubfolderPathAtTheBound) {
  for (const BoundCase& c : kBoundCases) {
    const std::string base = FolderOfLength(150);
    const std::string subfolder(c.pathLength - base.size() - 1, 's');
    CString path(kUntouched);
    EXPECT_EQ(c.fits, ComposeSubfolderPath(base.c_str(), subfolder.c_str(), path)) << c.pathLength;
    if (!c.fits) {
      EXPECT_EQ(CString(kUntouched), path);
    }
  }
}

TEST(RemovalPathsTest, BoundCountsBytesOfDoubleByteCharacters) {
  // "C:\" and 127 or 128 two-byte characters ending in trail byte 0x5C.
  std::string folder257 = "C:\\";
  for (int i = 0; i < 127; ++i) folder257 += "\x95\x5C";
  const std::string folder259 = folder257 + "\x95\x5C";
  CString path;
  // Read byte-wise, the folder ends with a backslash: 259 bytes in all.
  EXPECT_TRUE(ComposeSearchPath(folder259.c_str(), "", path));
  ScopedCp932 cp932;
  // As code page 932 text it needs a separator: 260 bytes, too long.
  EXPECT_FALSE(ComposeSearchPath(folder259.c_str(), "", path));
  EXPECT_TRUE(ComposeSearchPath(folder257.c_str(), "a", path));  // 257 + "\" + "a" = 259
  EXPECT_EQ(259, path.GetLength());
  EXPECT_FALSE(ComposeSearchPath(folder257.c_str(), "ab", path));  // 260
}

// 0x95 0x5C is one code page 932 character whose trail byte is a backslash.
struct Cp932Case {
  const char* folder;
  const char* pattern;
  const char* name;
  const char* cp932;
  const char* singleByte;
};

TEST(RemovalPathsTest, ATrailByteIsNoSeparator) {
  const Cp932Case cases[] = {
      {"C:\\\x95\x5C", "*.txt", "a.txt", "C:\\\x95\x5C\\a.txt", "C:\\\x95\x5C" "a.txt"},
      {"C:\\\x95\x5C\\", "*.txt", "a.txt", "C:\\\x95\x5C\\a.txt", "C:\\\x95\x5C\\a.txt"},
      {"C:\\T6", "\x95\x5C*.txt", "\x95\x5Cz.txt", "C:\\T6\\\x95\x5Cz.txt", "C:\\T6\\\x95\x5C\x95\x5Cz.txt"},
      {"C:\\T6", "sub\x95\x5C\\*.dll", "x.dll", "C:\\T6\\sub\x95\x5C\\x.dll", "C:\\T6\\sub\x95\x5C\\x.dll"},
  };
  for (const Cp932Case& c : cases) {
    CString path;
    ASSERT_TRUE(ComposeMatchPath(c.folder, c.pattern, c.name, path));
    EXPECT_EQ(CString(c.singleByte), path) << c.pattern;
  }
  ScopedCp932 cp932;
  for (const Cp932Case& c : cases) {
    CString path;
    ASSERT_TRUE(ComposeMatchPath(c.folder, c.pattern, c.name, path));
    EXPECT_EQ(CString(c.cp932), path) << c.pattern;
  }
}

TEST(RemovalPathsTest, SearchPathSeparatorAfterATrailByte) {
  CString path;
  ASSERT_TRUE(ComposeSearchPath("C:\\\x95\x5C", "*.*", path));
  EXPECT_EQ(CString("C:\\\x95\x5C*.*"), path);
  ScopedCp932 cp932;
  ASSERT_TRUE(ComposeSearchPath("C:\\\x95\x5C", "*.*", path));
  EXPECT_EQ(CString("C:\\\x95\x5C\\*.*"), path);
}

struct ClimbCase {
  const char* folder;
  const char* expected;
};

TEST(RemovalPathsTest, ClimbEndsBelowTheDrive) {
  const ClimbCase cases[] = {
      {"C:\\Start Menu\\Programs\\Tessaly 6", "C:\\Start Menu\\Programs"},
      {"C:\\Start Menu\\Programs\\Tessaly 6\\", "C:\\Start Menu\\Programs"},
      {"C:\\Start Menu", ""},
      {"C:\\", ""},
      {"C:", ""},
      {"\\\\server\\share\\Group", "\\\\server\\share"},
      {"Group", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const ClimbCase& c : cases)
    EXPECT_EQ(CString(c.expected), GetClimbParent(c.folder)) << (c.folder ? c.folder : "(null)");
}

TEST(RemovalPathsTest, ClimbNeverSplitsADoubleByteCharacter) {
  EXPECT_EQ(CString("C:\\\x95"), GetClimbParent("C:\\\x95\x5CGroup"));
  ScopedCp932 cp932;
  EXPECT_EQ(CString("C:\\\x95\x5C"), GetClimbParent("C:\\\x95\x5C\\Group"));
  EXPECT_EQ(CString(""), GetClimbParent("C:\\\x95\x5CGroup"));
}

}  // namespace
