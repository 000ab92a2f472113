#include "uninstall/FixedNamePaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kUntouched[] = "<untouched>";

// A folder whose composed path takes exactly `bytes` bytes, terminator
// included, once `suffix` ("\Tessaly 6.lnk" or "\Tessaly 6\") is added.
std::string FolderForTotal(size_t bytes, const std::string& suffix) {
  return "C:\\" + std::string(bytes - 1 - suffix.size() - 3, 'x');
}

struct BoundCase {
  size_t totalBytes;
  bool fits;
};
const BoundCase kBoundCases[] = {{511, true}, {512, true}, {513, false}, {600, false}};

TEST(FixedNamePathsTest, LinkPathIsComposedOnlyWithinTheValueBuffer) {
  for (const BoundCase& c : kBoundCases) {
    const std::string folder = FolderForTotal(c.totalBytes, "\\Tessaly 6.lnk");
    CString path(kUntouched);
    EXPECT_EQ(c.fits, ComposeFixedNameLink(folder.c_str(), path)) << c.totalBytes;
    if (c.fits) {
      EXPECT_EQ(folder + "\\Tessaly 6.lnk", path.Str());
      EXPECT_EQ(c.totalBytes, static_cast<size_t>(path.GetLength()) + 1);
    } else {
      EXPECT_EQ(kUntouched, path.Str()) << c.totalBytes;
    }
  }
}

TEST(FixedNamePathsTest, GroupPathIsComposedOnlyWithinTheValueBuffer) {
  for (const BoundCase& c : kBoundCases) {
    const std::string folder = FolderForTotal(c.totalBytes, "\\Tessaly 6\\");
    CString path(kUntouched);
    EXPECT_EQ(c.fits, ComposeFixedNameGroup(folder.c_str(), path)) << c.totalBytes;
    if (c.fits) {
      EXPECT_EQ(folder + "\\Tessaly 6\\", path.Str());
      EXPECT_EQ(c.totalBytes, static_cast<size_t>(path.GetLength()) + 1);
    } else {
      EXPECT_EQ(kUntouched, path.Str()) << c.totalBytes;
    }
  }
}

TEST(FixedNamePathsTest, ShortFoldersGetTheFixedName) {
  CString path;
  ASSERT_TRUE(ComposeFixedNameLink("C:\\Users\\Public\\Desktop", path));
  EXPECT_EQ("C:\\Users\\Public\\Desktop\\Tessaly 6.lnk", path.Str());
  ASSERT_TRUE(ComposeFixedNameGroup("C:\\Start Menu\\Programs", path));
  EXPECT_EQ("C:\\Start Menu\\Programs\\Tessaly 6\\", path.Str());
}

TEST(FixedNamePathsTest, OwnershipMarkIsACaseSensitiveSubstring) {
  struct MarkCase {
    const char* value;
    bool owned;
  };
  const MarkCase cases[] = {
      {"TslyCap6.exe", true},
      {"C:\\Program Files\\Tessaly 6\\TslyCap6.exe \"%1\"", true},
      {"\"C:\\x\\TslyCap6.exe\",1", true},
      {"tslycap6.exe", false},
      {"TSLYCAP6.EXE", false},
      {"TslyCap6", false},
      {"mspaint.exe", false},
      {"", false},
      {nullptr, false},
  };
  for (const MarkCase& c : cases) EXPECT_EQ(c.owned, CarriesOwnershipMark(c.value)) << (c.value ? c.value : "null");
}

}  // namespace
