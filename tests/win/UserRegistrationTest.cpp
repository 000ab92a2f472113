// Where an installation is registered, found and taken away again: a
// process with administrator rights uses HKEY_LOCAL_MACHINE for either
// scope, one without them its user's own HKEY_CURRENT_USER. Wine gives every
// process the rights; the answer "not elevated" comes through the seam.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/PreviousInstall.h"
#include "core/Elevation.h"
#include "core/ProductNames.h"
#include "core/SetupSettings.h"
#include "install/WriteRegistryEntries.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "uninstall/RegistryCleanup.h"
#include "uninstall/UninstallRights.h"

using namespace registry32;

namespace {

bool AnswerNotElevated() { return false; }

// The process's rights as the test gives them, for the test's length;
// "elevated" is the token's own answer, which under Wine is elevated.
class CRights {
 public:
  explicit CRights(bool elevated) { SetElevationAnswer(elevated ? nullptr : AnswerNotElevated); }
  ~CRights() { SetElevationAnswer(nullptr); }
  CRights(const CRights&) = delete;
  CRights& operator=(const CRights&) = delete;
};

const char kUserFolder[] = "C:\\users\\ann\\AppData\\Local\\Programs\\Tessaly 6";
const char kMachineFolder[] = "C:\\Program Files (x86)\\Tessaly 6";

class UserRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CleanProductKeys(kEveryProductKey)); }
  void TearDown() override {
    SetElevationAnswer(nullptr);
    CleanProductKeys(kEveryProductKey);
  }

  static void Register(bool elevated, const char* folder, int allUsers) {
    const CRights rights(elevated);
    CSetupSettings settings;
    settings.m_strInstallDir = folder;
    settings.m_bAllUsers = allUsers;
    settings.m_nVerMajor = 6;
    settings.m_nVerMinor = 2;
    settings.m_nVerBuild = 1;
    WriteRegistryEntries(settings, 3000);
  }
};

// Every value of the table, under the one root the rights choose, and none
// of them under the other.
TEST_F(UserRegistrationTest, EntriesGoUnderTheRootOfTheProcesssRights) {
  for (const bool elevated : {false, true}) {
    SCOPED_TRACE(elevated ? "elevated" : "not elevated");
    ASSERT_TRUE(CleanProductKeys(kEveryProductKey));
    const char* folder = elevated ? kMachineFolder : kUserFolder;
    Register(elevated, folder, 0);
    const HKEY root = elevated ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const HKEY other = elevated ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const std::string dir = folder;

    EXPECT_EQ("A", GetText(root, kProductKey, "AllUsers"));
    EXPECT_EQ(dir, GetText(root, kProductKey, "Path"));
    EXPECT_EQ(dir + "\\TslyCap6.exe", GetText(root, kAppPathKey, nullptr));
    EXPECT_EQ("Tessaly 6", GetText(root, kUninstallKey, "DisplayName"));
    EXPECT_EQ("6.02.01", GetText(root, kUninstallKey, "DisplayVersion"));
    EXPECT_EQ("Corvantis Technology LLC", GetText(root, kUninstallKey, "Publisher"));
    EXPECT_EQ("\"" + dir + "\\TslUnInst.exe\"", GetText(root, kUninstallKey, "UninstallString"));
    EXPECT_EQ("\"" + dir + "\\TslUnInst.exe\" -quiet", GetText(root, kUninstallKey, "QuietUninstallString"));
    EXPECT_EQ(dir, GetText(root, kUninstallKey, "InstallLocation"));
    EXPECT_EQ("\"" + dir + "\\TslyCap6.exe\"", GetText(root, kUninstallKey, "DisplayIcon"));

    EXPECT_FALSE(KeyExists(other, kProductKey));
    EXPECT_FALSE(KeyExists(other, kAppPathKey));
    EXPECT_FALSE(KeyExists(other, kUninstallKey));
  }
}

// Without the rights, the user's own installation first: it is the one that
// user can upgrade. With them, the machine's alone, as ever: a per-user
// registration is neither seen nor used.
TEST_F(UserRegistrationTest, TheEarlierInstallationIsLookedForWhereTheRightsReach) {
  struct Case {
    bool elevated;
    bool user;
    bool machine;
    const char* folder;
    HKEY root;
  };
  const Case cases[] = {
      {false, true, true, kUserFolder, HKEY_CURRENT_USER},
      {false, true, false, kUserFolder, HKEY_CURRENT_USER},
      {false, false, true, kMachineFolder, HKEY_LOCAL_MACHINE},
      {false, false, false, "", HKEY_LOCAL_MACHINE},
      {true, true, true, kMachineFolder, HKEY_LOCAL_MACHINE},
      {true, true, false, "", HKEY_LOCAL_MACHINE},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CleanProductKeys(kEveryProductKey));
    if (c.user) Register(false, kUserFolder, 0);
    if (c.machine) Register(true, kMachineFolder, 1);
    const CRights rights(c.elevated);
    const PreviousInstall found = FindPreviousInstall();
    const std::string label = std::string(c.elevated ? "elevated" : "not elevated") + (c.user ? ", user's" : "") +
                              (c.machine ? ", machine's" : "");
    EXPECT_EQ(CString(c.folder), found.m_strFolder) << label;
    EXPECT_EQ(c.root, found.m_hRoot) << label;
    // The scope is read beside the folder that was found.
    if (*c.folder) EXPECT_EQ(c.root == HKEY_LOCAL_MACHINE, WasPreviousInstallForAllUsers(found)) << label;
  }
}

// The user's App Paths entry alone finds the folder too, as the machine's does.
TEST_F(UserRegistrationTest, TheUsersApplicationPathEntryAloneFindsTheFolder) {
  ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kAppPathKey, nullptr, std::string(kUserFolder) + "\\TslyCap6.exe"));
  const CRights rights(false);
  const PreviousInstall found = FindPreviousInstall();
  EXPECT_EQ(CString(kUserFolder), found.m_strFolder);
  EXPECT_EQ(HKEY_CURRENT_USER, found.m_hRoot);
}

// The uninstaller of the user's own installation takes the user's entries
// and leaves the machine's, which belong to an installation for all users.
TEST_F(UserRegistrationTest, RemovalOfTheUsersOwnInstallationLeavesTheMachinesEntries) {
  Register(true, kMachineFolder, 1);
  Register(false, kUserFolder, 0);
  ASSERT_TRUE(SetText(HKEY_CURRENT_USER, std::string("Software\\Classes\\") + kDocumentType, nullptr, "Tessaly"));
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, kDocumentType, nullptr, "Tessaly"));

  const CRights rights(false);
  ASSERT_FALSE(LacksRightsToUninstall(kUserFolder)) << "the user's own installation needs no rights";
  EXPECT_TRUE(LacksRightsToUninstall(kMachineFolder)) << "the one for all users still does";
  RemoveRegistryEntries(HKEY_CURRENT_USER, kUserFolder);

  for (const char* key : {kProductKey, kMakerKey, kAppPathKey, kUninstallKey})
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key)) << key;
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string("Software\\Classes\\") + kDocumentType));
  EXPECT_EQ(kMachineFolder, GetText(HKEY_LOCAL_MACHINE, kProductKey, "Path"));
  EXPECT_EQ("B", GetText(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers"));
  EXPECT_NE("<missing>", GetText(HKEY_LOCAL_MACHINE, kAppPathKey, nullptr));
  EXPECT_NE("<missing>", GetText(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"));
}

// The uninstall of an installation for all users takes every user's
// settings key as ever, but not one that registers that user's own
// installation in another folder.
TEST_F(UserRegistrationTest, RemovalForAllUsersKeepsAUsersOwnInstallationElsewhere) {
  const std::string otherUser = std::string(".DEFAULT\\") + kProductKey;
  struct Case {
    const char* userFolder;  // null: settings only, no registration
    bool kept;
  };
  for (const Case& c : {Case{nullptr, false}, Case{kMachineFolder, false}, Case{"C:\\PROGRAM FILES (X86)\\Tessaly 6\\", false},
                        Case{kUserFolder, true}}) {
    ASSERT_TRUE(CleanProductKeys(kEveryProductKey));
    Register(true, kMachineFolder, 1);
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kProductKey, "Hotkey", "F12"));
    ASSERT_TRUE(SetText(HKEY_USERS, otherUser, "Hotkey", "F11"));
    if (c.userFolder) {
      ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kProductKey, "Path", c.userFolder));
      ASSERT_TRUE(SetText(HKEY_USERS, otherUser, "Path", c.userFolder));
    }
    RemoveRegistryEntries(HKEY_LOCAL_MACHINE, kMachineFolder);
    const char* label = c.userFolder ? c.userFolder : "<no Path>";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey)) << label;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << label;
    EXPECT_EQ(c.kept, KeyExists(HKEY_CURRENT_USER, kProductKey)) << label;
    EXPECT_EQ(c.kept, KeyExists(HKEY_USERS, otherUser)) << label;
  }
}

}  // namespace
