#include "uninstall/ForeignFolderRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Cp932.h"

namespace {

TEST(ForeignFolderRulesTest, OnlyPlainDrivePathsPass) {
  struct PathCase {
    const char* path;
    bool plain;
  };
  const PathCase cases[] = {
      {"C:\\Users\\eve\\Desktop", true},
      {"z:\\a", true},
      {"C:\\", true},
      // A share makes the elevated process authenticate to the user's host.
      {"\\\\host\\share\\Programs", false},
      {"//host/share/Programs", false},
      // Device and namespace forms.
      {"\\\\.\\C:\\Users\\eve", false},
      {"\\\\?\\C:\\Users\\eve", false},
      {"\\\\?\\UNC\\host\\share", false},
      {"\\??\\C:\\Users\\eve", false},
      // Relative to some current folder, not to the profile.
      {"Users\\eve", false},
      {"\\Users\\eve", false},
      {"C:Users\\eve", false},
      {"C:/Users/eve", false},
      // A stream, or a second drive-like part.
      {"C:\\Users\\eve\\x:stream", false},
      {"C:\\Users\\eve\\D:\\x", false},
      {"1:\\x", false},
      {"", false},
      {nullptr, false},
  };
  for (const PathCase& c : cases) EXPECT_EQ(c.plain, IsPlainDrivePath(c.path)) << (c.path ? c.path : "null");
}

// The folders whose links are looked for: the profile folder and every one
// below it down to the group.
TEST(ForeignFolderRulesTest, FoldersDownFromTheProfileIncludeBothEnds) {
  const ScopedCp932 codePage;
  struct ListCase {
    const char* top;
    const char* bottom;
    std::vector<std::string> folders;
  };
  const ListCase cases[] = {
      {"C:\\Users\\eve",
       "C:\\Users\\eve\\Start Menu\\Programs\\Tessaly 6",
       {"C:\\Users\\eve", "C:\\Users\\eve\\Start Menu", "C:\\Users\\eve\\Start Menu\\Programs",
        "C:\\Users\\eve\\Start Menu\\Programs\\Tessaly 6"}},
      {"C:\\Users\\eve", "C:\\Users\\eve", {"C:\\Users\\eve"}},
      {"C:\\Users\\eve", "C:\\Users\\eve\\Desktop\\", {"C:\\Users\\eve", "C:\\Users\\eve\\Desktop"}},
      // A sibling whose name begins with the profile's is not below it.
      {"C:\\Users\\eve", "C:\\Users\\evelyn\\Desktop", {}},
      {"C:\\Users\\eve", "C:\\Users\\bob\\Desktop", {}},
      {"C:\\Users\\eve", "C:\\Users", {}},
      {"", "C:\\Users\\eve", {}},
      // A trail byte 0x5C of a double-byte name is no separator.
      {"C:\\Users\\eve", "C:\\Users\\eve\\\x95\x5C\\x", {"C:\\Users\\eve", "C:\\Users\\eve\\\x95\x5C",
                                                            "C:\\Users\\eve\\\x95\x5C\\x"}},
  };
  for (const ListCase& c : cases) {
    std::vector<std::string> out;
    for (const CString& f : ListFoldersDownTo(c.top, c.bottom)) out.push_back(f.Str());
    EXPECT_EQ(c.folders, out) << c.top << " | " << c.bottom;
  }
}

}  // namespace
