#include "core/PathHelpers.h"

#include <gtest/gtest.h>

#include "tests/support/Cp932.h"

namespace {
struct PathCase {
  const char* input;
  const char* expected;
};

// What a routine makes of each input in a single-byte code page and in code
// page 932, where 0x95 0x5C is one character whose trail byte is a backslash.
struct CodePageCase {
  const char* input;
  const char* cp932;
  const char* singleByte;
};

template <size_t N, class Routine>
void ExpectInBothCodePages(const CodePageCase (&cases)[N], Routine routine) {
  for (const CodePageCase& c : cases) EXPECT_EQ(CString(c.singleByte), routine(c.input)) << c.input;
  ScopedCp932 cp932;
  for (const CodePageCase& c : cases) EXPECT_EQ(CString(c.cp932), routine(c.input)) << c.input;
}
}  // namespace

TEST(PathHelpersTest, ParentDir) {
  const PathCase cases[] = {
      {"C:\\Apps\\Tessaly 6\\TslyCap6.exe", "C:\\Apps\\Tessaly 6"},
      {"C:\\Apps\\Tessaly 6\\", "C:\\Apps"},
      {"C:\\Apps\\Tessaly 6", "C:\\Apps"},
      {"C:\\Apps", "C:"},
      {"C:\\", ""},
      {"TslyCap6.exe", ""},
      {"\\Tessaly", ""},
      {"\\", ""},
      {"", ""},
      {"Tessaly 6\\Tools\\", "Tessaly 6"},
      // Only one trailing backslash is taken off.
      {"C:\\Apps\\\\", "C:\\Apps"},
      {"\\\\server\\share", "\\\\server"},
      {"\\\\server", "\\"},
      // Forward slashes are not separators here.
      {"C:/Apps/x", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(CString(c.expected), GetParentDir(c.input)) << c.input;
}

TEST(PathHelpersTest, ParentDirOfNullIsEmpty) { EXPECT_EQ(CString(""), GetParentDir(nullptr)); }

TEST(PathHelpersTest, ParentDirNeverSplitsADoubleByteCharacter) {
  const CodePageCase cases[] = {
      {"C:\\\x95\x5Cx", "C:", "C:\\\x95"},
      {"C:\\\x95\x5C\\x.exe", "C:\\\x95\x5C", "C:\\\x95\x5C"},
      {"C:\\a\\b\x95\x5C", "C:\\a", "C:\\a"},
      {"\x95\x5C\x95\x5C", "", "\x95"},
      {"C:\\\x95\x5C\x95\x5C", "C:", "C:\\\x95"},
  };
  ExpectInBothCodePages(cases, [](const char* path) { return GetParentDir(path); });
}

TEST(PathHelpersTest, JoinPathPutsOneBackslashBetween) {
  const CodePageCase cases[] = {
      {"C:\\Program Files\\Tessaly 6", "C:\\Program Files\\Tessaly 6\\a.exe", "C:\\Program Files\\Tessaly 6\\a.exe"},
      {"D:\\", "D:\\a.exe", "D:\\a.exe"},
      {"D:", "D:\\a.exe", "D:\\a.exe"},
      {"C:\\\x95\x5C", "C:\\\x95\x5C\\a.exe", "C:\\\x95\x5C" "a.exe"},
  };
  ExpectInBothCodePages(cases, [](const char* folder) { return JoinPath(folder, "a.exe"); });
}

TEST(PathHelpersTest, NormalizePath) {
  const PathCase cases[] = {
      {"Tessaly 6/Tools/", "Tessaly 6\\Tools"},
      {"/Tessaly 6/Tools", "Tessaly 6\\Tools"},
      {"  Tessaly 6 \r\n", "Tessaly 6"},
      {"\t\\\\Group\\\\ \n", "Group"},
      {"My  Group\\Sub Folder", "My  Group\\Sub Folder"},
      {"C:\\Apps\\", "C:\\Apps"},
      {" \t\\ / \r\n", ""},
      {"", ""},
      // Vertical tab and form feed are not among the trimmed characters.
      {"\vGroup\f", "\vGroup\f"},
      {"\\\\server\\share\\", "server\\share"},
  };
  for (const PathCase& c : cases) {
    CString path(c.input);
    NormalizePath(path);
    EXPECT_EQ(CString(c.expected), path) << c.input;
  }
}

TEST(PathHelpersTest, NormalizePathKeepsTrailBytes) {
  const CodePageCase cases[] = {
      {"Group\x95\x5C", "Group\x95\x5C", "Group\x95"},
      {"/\x95\x5C/", "\x95\x5C", "\x95"},
      {"G\x95\x5C\\ ", "G\x95\x5C", "G\x95"},
      // 0x81 0x2F: a trail byte that is a slash stays a slash.
      {"a\x81/b/", "a\x81/b", "a\x81\\b"},
  };
  ExpectInBothCodePages(cases, [](const char* input) {
    CString path(input);
    NormalizePath(path);
    return path;
  });
}
