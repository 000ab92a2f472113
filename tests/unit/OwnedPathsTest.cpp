#include "uninstall/OwnedPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Cp932.h"

namespace {

const std::vector<OwnedFolder> kOwned = {
    {OwnedKind::kInstallFolder, "C:\\Apps\\Tess"},
    {OwnedKind::kPrograms, "C:\\PD\\Start Menu\\Programs"},
    {OwnedKind::kDesktop, "C:\\Users\\Public\\Desktop"},
    {OwnedKind::kStartup, "C:\\PD\\Start Menu\\Programs\\StartUp"},
};
constexpr int kInstall = 0, kPrograms = 1, kDesktop = 2, kStartup = 3, kNone = -1;

TEST(OwnedPathsTest, OnlyCanonicalLocalPathsPass) {
  struct PathCase {
    const char* path;
    bool canonical;
  };
  const PathCase cases[] = {
      {"C:\\a\\b", true},
      {"z:\\a b\\c.lnk", true},
      // Names that Windows would resolve to another folder.
      {"C:\\a\\..\\b", false},
      {"C:\\a\\.\\b", false},
      {"C:\\a\\..", false},
      {"C:\\a\\\\b", false},
      {"C:\\a\\", false},
      {"C:\\", false},
      {"C:/a", false},
      {"C:\\a/..\\b", false},
      // Shares and device or namespace forms: never acted on.
      {"\\\\server\\share\\a", false},
      {"\\\\?\\UNC\\server\\share\\a", false},
      {"\\\\?\\C:\\a", false},
      {"\\\\.\\C:\\a", false},
      {"\\??\\C:\\a", false},
      // Relative, drive-relative, a stream.
      {"a\\b", false},
      {"\\a\\b", false},
      {"C:a\\b", false},
      {"C:\\a\\b:stream", false},
      {"", false},
      {nullptr, false},
  };
  for (const PathCase& c : cases) EXPECT_EQ(c.canonical, IsCanonicalLocalPath(c.path)) << (c.path ? c.path : "null");
}

TEST(OwnedPathsTest, AFolderHoldsWhatLiesStrictlyBelowIt) {
  struct HoldCase {
    const char* path;
    int folder;
  };
  const HoldCase cases[] = {
      {"C:\\Apps\\Tess\\x.lnk", kInstall},
      {"c:\\APPS\\tess\\sub\\x", kInstall},
      {"C:\\Apps\\Tess", kNone},  // the folder itself
      {"C:\\Apps\\Tessaly\\x", kNone},  // a name that merely begins alike
      {"C:\\Apps\\Tess\\..\\Other\\x", kNone},
      {"C:\\Apps", kNone},
      {"C:\\PD\\Start Menu\\Programs\\Group", kPrograms},
      // The first folder that holds it: Startup lies inside Programs.
      {"C:\\PD\\Start Menu\\Programs\\StartUp\\x", kPrograms},
      {"C:\\PD\\Start Menu\\x", kNone},
      {"C:\\Windows\\x", kNone},
      {"\\\\server\\share\\Apps\\Tess\\x", kNone},
  };
  for (const HoldCase& c : cases) EXPECT_EQ(c.folder, FindHoldingFolder(kOwned, c.path)) << c.path;

  // A drive's root is nobody's to own; nor is a folder given in a form that
  // would resolve elsewhere.
  const std::vector<OwnedFolder> odd = {{OwnedKind::kInstallFolder, "C:\\"},
                                        {OwnedKind::kInstallFolder, "C:\\a\\..\\Windows"}};
  EXPECT_EQ(kNone, FindHoldingFolder(odd, "C:\\Windows\\x"));
  EXPECT_EQ(kNone, FindHoldingFolder(odd, "C:\\x"));
}

TEST(OwnedPathsTest, ShortcutRecordsOnlyForTheProductsLinksWhereSetupMakesThem) {
  struct LinkCase {
    const char* path;
    int folder;
  };
  const LinkCase cases[] = {
      // The install folder is the installation's own: any shortcut in it.
      {"C:\\Apps\\Tess\\any.lnk", kInstall},
      {"C:\\Apps\\Tess\\sub\\Other.LNK", kInstall},
      {"C:\\Apps\\Tess\\readme.txt", kNone},
      {"C:\\Apps\\Tess\\x.lnk\\y.txt", kNone},
      // Desktop and Startup: the product's shortcuts, directly inside.
      {"C:\\Users\\Public\\Desktop\\Tessaly 6.lnk", kDesktop},
      {"C:\\Users\\Public\\Desktop\\TESSALY 5.LNK", kDesktop},
      {"C:\\Users\\Public\\Desktop\\Other Vendor.lnk", kNone},
      {"C:\\Users\\Public\\Desktop\\Vendor\\Tessaly 6.lnk", kNone},
      {"C:\\Users\\Public\\Desktop\\Tessaly 6.txt", kNone},
      {"C:\\Users\\Public\\Desktop\\Tessaly 6.lnk:stream", kNone},
      {"C:\\PD\\Start Menu\\Programs\\StartUp\\Tessaly 6.lnk", kPrograms},
      // Programs: inside a group folder, at any depth.
      {"C:\\PD\\Start Menu\\Programs\\My Group\\Tessaly 6 Help.lnk", kPrograms},
      {"C:\\PD\\Start Menu\\Programs\\Tools\\Capture\\Read about Tessaly 6.lnk", kPrograms},
      {"C:\\PD\\Start Menu\\Programs\\Tessaly 6.lnk", kNone},
      {"C:\\PD\\Start Menu\\Programs\\Other Vendor\\Other.lnk", kNone},
      // Outside everything the installation owns.
      {"C:\\Windows\\Tessaly 6.lnk", kNone},
      {"C:\\PD\\Start Menu\\Tessaly 6.lnk", kNone},
      {"C:\\Users\\Public\\Desktop\\..\\..\\Eve\\Tessaly 6.lnk", kNone},
      {"\\\\server\\share\\Tessaly 6.lnk", kNone},
      {"\\\\?\\UNC\\server\\share\\Users\\Public\\Desktop\\Tessaly 6.lnk", kNone},
      {"\\\\?\\C:\\Users\\Public\\Desktop\\Tessaly 6.lnk", kNone},
  };
  for (const LinkCase& c : cases) EXPECT_EQ(c.folder, AcceptLinkRecord(kOwned, "Tessaly", c.path)) << c.path;
  EXPECT_EQ(kNone, AcceptLinkRecord(kOwned, "", "C:\\Users\\Public\\Desktop\\Tessaly 6.lnk"));
  EXPECT_EQ(kNone, AcceptLinkRecord({}, "Tessaly", "C:\\Apps\\Tess\\any.lnk"));
}

TEST(OwnedPathsTest, ADoubleByteNameIsOneFolderOfTheDepth) {
  const ScopedCp932 cp932;
  // 0x95 0x5C is one character whose trail byte is a backslash.
  const std::vector<OwnedFolder> owned = {{OwnedKind::kDesktop, "C:\\Users\\\x95\x5C"}};
  EXPECT_EQ(0, AcceptLinkRecord(owned, "Tessaly", "C:\\Users\\\x95\x5C\\Tessaly 6.lnk"));
  EXPECT_EQ(kNone, AcceptLinkRecord(owned, "Tessaly", "C:\\Users\\\x95\x5C\\\x95\x5C\\Tessaly 6.lnk"));
  // A folder that ends in a lead byte does not hold a path whose next byte
  // is that character's trail byte, a backslash.
  const std::vector<OwnedFolder> cut = {{OwnedKind::kInstallFolder, "C:\\Apps\\\x95"}};
  EXPECT_EQ(kNone, FindHoldingFolder(cut, "C:\\Apps\\\x95\x5Cx.lnk"));
  // The climb steps over whole characters.
  EXPECT_EQ(CString("C:\\P\\\x95\x5C"), GetParentBelow("C:\\P\\\x95\x5C\\Group", "C:\\P"));
  EXPECT_EQ(CString(), GetParentBelow("C:\\P\\\x95\x5CGroup", "C:\\P"));
}

TEST(OwnedPathsTest, MadeFoldersAndTheirClimbStayBelowTheOwnedFolder) {
  struct MadeCase {
    const char* path;
    int folder;
    const char* taken;
  };
  const MadeCase cases[] = {
      {"C:\\PD\\Start Menu\\Programs\\My Group", kPrograms, "C:\\PD\\Start Menu\\Programs\\My Group"},
      {"C:\\PD\\Start Menu\\Programs\\My Group\\", kPrograms, "C:\\PD\\Start Menu\\Programs\\My Group"},
      {"C:\\Apps\\Tess\\skins", kInstall, "C:\\Apps\\Tess\\skins"},
      {"C:\\PD\\Start Menu\\Programs", kNone, ""},
      {"C:\\PD\\Start Menu\\Programs\\\\", kNone, ""},
      {"C:\\PD\\Start Menu", kNone, ""},
      {"C:\\Windows\\Temp\\x", kNone, ""},
      {"\\\\?\\C:\\PD\\Start Menu\\Programs\\My Group", kNone, ""},
      {"C:\\PD\\Start Menu\\Programs\\My Group\\..\\..\\..", kNone, ""},
  };
  for (const MadeCase& c : cases) {
    CString folder;
    EXPECT_EQ(c.folder, AcceptMadeDirRecord(kOwned, c.path, folder)) << c.path;
    EXPECT_EQ(CString(c.taken), folder) << c.path;
  }

  const CString programs = "C:\\PD\\Start Menu\\Programs";
  EXPECT_EQ(CString("C:\\PD\\Start Menu\\Programs\\a"), GetParentBelow("C:\\PD\\Start Menu\\Programs\\a\\b", programs));
  EXPECT_EQ(CString("c:\\pd\\START MENU\\Programs\\a"), GetParentBelow("c:\\pd\\START MENU\\Programs\\a\\b", programs));
  EXPECT_EQ(CString(), GetParentBelow("C:\\PD\\Start Menu\\Programs\\a", programs)) << "never the owned folder";
  EXPECT_EQ(CString(), GetParentBelow("C:\\Other\\a\\b", programs));
  EXPECT_EQ(CString(), GetParentBelow("C:\\a", "C:\\"));
}

}  // namespace
