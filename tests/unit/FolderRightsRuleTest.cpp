#include "install/FolderRightsRule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FolderRightsRuleTest, OnlyAnAllUsersFolderOutsideProgramFilesIsGivenItsRights) {
  const std::vector<CString> programFiles = {"C:\\Program Files (x86)", "C:\\Program Files\\"};
  struct RuleCase {
    bool allUsers;
    const char* folder;
    bool changed;
  };
  const RuleCase cases[] = {
      {true, "D:\\Apps\\Tessaly 6", true},
      {true, "C:\\Tessaly 6", true},
      {true, "C:\\Program Files Tools\\Tessaly 6", true},  // a name that merely begins alike
      {true, "C:\\Program Files (x86)\\Tessaly 6", false},
      {true, "c:\\PROGRAM FILES\\Corvantis\\Tessaly 6", false},
      {true, "C:\\Program Files", false},
      // The current user's own folder keeps its permissions.
      {false, "D:\\Apps\\Tessaly 6", false},
      // Never a drive's root, a share, or a form Windows would resolve elsewhere.
      {true, "D:\\", false},
      {true, "\\\\server\\share\\Tessaly 6", false},
      {true, "\\\\?\\D:\\Apps\\Tessaly 6", false},
      {true, "C:\\Program Files\\..\\Tessaly 6", false},
      {true, "", false},
      {true, nullptr, false},
  };
  for (const RuleCase& c : cases)
    EXPECT_EQ(c.changed, NeedsProgramFilesRights(c.allUsers, c.folder, programFiles))
        << (c.folder != nullptr ? c.folder : "null") << (c.allUsers ? " (all users)" : " (current user)");

  // Without a known Program Files folder every all-users folder is changed.
  EXPECT_TRUE(NeedsProgramFilesRights(true, "C:\\Program Files\\Tessaly 6", {}));
  EXPECT_TRUE(NeedsProgramFilesRights(true, "C:\\Program Files\\Tessaly 6", {"relative", "C:\\"}));
}

}  // namespace
