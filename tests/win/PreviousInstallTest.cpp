#include "app/PreviousInstall.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/SetupSettings.h"
#include "core/Registry.h"
#include "core/RegistryEntries.h"
#include "core/ProductNames.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "tests/win/RemovalTestSupport.h"
#include "tests/support/ShellFolders.h"

namespace {

class PreviousInstallTest : public ::testing::Test {
 protected:
  void SetUp() override { CleanProductKeys(kInstalledKeys); }
  void TearDown() override { CleanProductKeys(kInstalledKeys); }
};

TEST_F(PreviousInstallTest, PathValueThenApplicationPathEntry) {
  struct Case {
    const char* path;     // null: no "Path" value
    const char* appPath;  // null: no App Paths entry
    const char* folder;
  };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"C:\\Apps\\Tessaly 6", "D:\\Other\\TslyCap6.exe", "C:\\Apps\\Tessaly 6"},
      {"C:\\Apps\\Tessaly 6\\", nullptr, "C:\\Apps\\Tessaly 6"},
      {"C:\\Apps\\\\", nullptr, "C:\\Apps\\"},
      {"", "D:\\Old\\TslyCap6.exe", "D:\\Old"},
      {nullptr, "D:\\Old\\TslyCap6.exe", "D:\\Old"},
      {nullptr, "D:\\Old\\\\TslyCap6.exe", "D:\\Old"},
      {nullptr, "D:\\Old\\tslycap6.exe", ""},
      {nullptr, "D:\\Old\\TslyCap6.exe\\x\\TslyCap6.exe", "D:\\Old"},
  };
  for (const Case& c : cases) {
    CleanProductKeys(kInstalledKeys);
    if (c.path) {
      ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "Path", c.path));
    }
    if (c.appPath) {
      ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kAppPathKey, nullptr, c.appPath));
    }
    EXPECT_EQ(CString(c.folder), FindPreviousInstallFolder())
        << (c.path ? c.path : "<none>") << " | " << (c.appPath ? c.appPath : "<none>");
  }
}

// The group comes from the earlier log in the install folder, read against
// the Programs and Startup folders of the installation's scope.
TEST(EarlierGroupTest, FromTheLogOfTheInstallFolderAndTheScopesFolders) {
  CTempTree tree;
  ASSERT_TRUE(tree.IsValid());
  for (const char* folder : {"app", "user\\Programs", "user\\Startup", "common\\Programs", "common\\Startup"})
    ASSERT_TRUE(tree.MakeFolders(folder));
  CTestShellFolders folders(tree.Root());
  CSetupSettings settings;
  settings.m_strInstallDir = tree.PathOf("app").c_str();

  struct Case {
    int allUsers;
    const char* log;  // name of the log in the install folder, or null for none
    const char* group;
  };
  const std::string userLink = "Shell Link: " + folders.UserPrograms() + "\\User Group\\Tessaly 6.lnk";
  const std::string commonLink = "Shell Link: " + folders.CommonPrograms() + "\\Common Group\\Tessaly 6.lnk";
  for (const Case c : {Case{0, "TslUnInst.log", "User Group"}, Case{1, "TslUnInst.log", "Common Group"},
                       Case{0, "install.log", "User Group"}, Case{0, nullptr, "Tessaly 6"}}) {
    DeleteFileA(tree.PathOf("app\\TslUnInst.log").c_str());
    DeleteFileA(tree.PathOf("app\\install.log").c_str());
    if (c.log) {
      ASSERT_FALSE(tree.WriteLog({userLink, commonLink}, std::string("app\\") + c.log).empty());
    }
    settings.m_bAllUsers = c.allUsers;
    settings.m_strGroupName = "Tessaly 6";
    RecoverEarlierGroup(settings);
    EXPECT_EQ(CString(c.group), settings.m_strGroupName) << (c.log ? c.log : "<no log>") << " " << c.allUsers;
  }
}

}  // namespace
