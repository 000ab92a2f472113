#include "app/SetupOptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/Cp932.h"

namespace {

const char kDefaultDir[] = "C:\\Program Files\\Tessaly 6";

// A file system holding a few names; a folder answers with or without
// trailing separators, as on Windows.
class FakeDisk {
 public:
  explicit FakeDisk(std::set<std::string> names) : m_names(std::move(names)) {}
  bool Exists(const char* path) {
    m_asked.push_back(path);
    std::string name(path);
    if (m_names.count(name)) return true;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return !name.empty() && m_names.count(name) > 0;
  }
  PathExistsTest Test() {
    return [this](const char* path) { return Exists(path); };
  }
  std::vector<std::string> m_asked;

 private:
  std::set<std::string> m_names;
};

class SetupOptionsTest : public ::testing::Test {
 protected:
  SetupOptionsTest() {
    m_settings.m_strInstallDir = kDefaultDir;
    m_settings.m_bFreshInstall = 1;
  }

  void Read(const std::vector<std::string>& words) {
    std::vector<const char*> argv{"C:\\dl\\setup.exe"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    ReadSetupOptions(static_cast<int>(argv.size()), argv.data(), m_settings, m_disk.Test());
  }

  FakeDisk m_disk{{"D:\\Apps", "D:\\Other", "D:\\readme.txt", "-runafter", "\\"}};
  CSetupSettings m_settings;
};

std::string Describe(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

}  // namespace

TEST_F(SetupOptionsTest, InstallDirFromTheLastExistingCandidate) {
  struct Case {
    std::vector<std::string> words;
    const char* installDir;
  };
  const Case cases[] = {
      {{}, kDefaultDir},
      {{"-instdir", "D:\\Apps"}, "D:\\Apps"},
      {{"-instdir", "D:\\Missing"}, kDefaultDir},
      {{"-instdir", "D:\\Apps\\"}, "D:\\Apps"},
      {{"-instdir", "D:\\Apps/"}, "D:\\Apps"},
      {{"-instdir", "D:\\Apps\\\\"}, "D:\\Apps\\"},
      {{"-instdir", "D:\\readme.txt"}, "D:\\readme.txt"},
      {{"-instdir"}, kDefaultDir},
      {{"-InstDir", "D:\\Apps"}, kDefaultDir},
      {{"-INSTDIR", "D:\\Apps"}, kDefaultDir},
      {{"-instdir", "D:\\Apps", "-instdir", "D:\\Other"}, "D:\\Other"},
      {{"-instdir", "D:\\Missing", "-instdir", "D:\\Apps"}, "D:\\Apps"},
      // A later candidate that does not exist cancels an earlier one.
      {{"-instdir", "D:\\Apps", "-instdir", "D:\\Missing"}, kDefaultDir},
      // A later "-instdir" with nothing after it changes nothing.
      {{"-instdir", "D:\\Apps", "-instdir"}, "D:\\Apps"},
      // The folder argument is looked at as an option too.
      {{"-instdir", "-instdir", "D:\\Apps"}, "D:\\Apps"},
      // A lone backslash exists but leaves nothing once its separator is cut.
      {{"-instdir", "\\"}, kDefaultDir},
      {{"D:\\Apps"}, kDefaultDir},
  };
  for (const Case& c : cases) {
    m_settings.m_strInstallDir = kDefaultDir;
    Read(c.words);
    EXPECT_EQ(CString(c.installDir), m_settings.m_strInstallDir) << Describe(c.words);
    EXPECT_EQ(1, m_settings.m_bFreshInstall) << Describe(c.words);
  }
}

TEST_F(SetupOptionsTest, ExistenceIsAskedOfTheFolderAsGiven) {
  Read({"-instdir", "D:\\Apps\\"});
  EXPECT_EQ(std::vector<std::string>{"D:\\Apps\\"}, m_disk.m_asked);
}

TEST_F(SetupOptionsTest, FlagsInAnyCase) {
  Read({"-RUNAFTER", "-AllUsers", "-AUTOSTART", "-NoDeskIco"});
  EXPECT_EQ(1, m_settings.m_bRunAfter);
  EXPECT_EQ(1, m_settings.m_bAllUsers);
  EXPECT_EQ(1, m_settings.m_bAutoStart);
  EXPECT_EQ(0, m_settings.m_bDesktopIcon);
  EXPECT_EQ(CString(kDefaultDir), m_settings.m_strInstallDir);
}

// "-currentuser" names the user's own scope; it wins over "-allusers" in
// either order, and leaves the folder alone.
TEST_F(SetupOptionsTest, CurrentUserInAnyCaseOutweighsAllUsers) {
  struct Case {
    std::vector<std::string> words;
    int currentUser;
    int allUsers;
  };
  const Case cases[] = {
      {{"-currentuser"}, 1, 0},
      {{"-CurrentUser"}, 1, 0},
      {{"-allusers", "-currentuser"}, 1, 0},
      {{"-currentuser", "-ALLUSERS"}, 1, 0},
      {{"-allusers"}, 0, 1},
      {{"-currentusers"}, 0, 0},
      {{"/currentuser"}, 0, 0},
  };
  for (const Case& c : cases) {
    m_settings = CSetupSettings();
    m_settings.m_strInstallDir = kDefaultDir;
    Read(c.words);
    EXPECT_EQ(c.currentUser, m_settings.m_bCurrentUser) << Describe(c.words);
    EXPECT_EQ(c.allUsers, m_settings.m_bAllUsers) << Describe(c.words);
    EXPECT_EQ(CString(kDefaultDir), m_settings.m_strInstallDir) << Describe(c.words);
  }
}

TEST_F(SetupOptionsTest, NearMissesAndTheProgramNameChangeNothing) {
  std::vector<const char*> argv{"-runafter", "/runafter", "runafter", "-runafter ", "-allusersx", "--autostart",
                                "-nodesk", "-s", "-install"};
  ReadSetupOptions(static_cast<int>(argv.size()), argv.data(), m_settings, m_disk.Test());
  const CSetupSettings defaults;
  EXPECT_EQ(defaults.m_bRunAfter, m_settings.m_bRunAfter);
  EXPECT_EQ(defaults.m_bAllUsers, m_settings.m_bAllUsers);
  EXPECT_EQ(defaults.m_bAutoStart, m_settings.m_bAutoStart);
  EXPECT_EQ(defaults.m_bDesktopIcon, m_settings.m_bDesktopIcon);
  EXPECT_EQ(0, m_settings.m_bSilent);
}

TEST_F(SetupOptionsTest, FolderNamedLikeAnOptionActsAsBoth) {
  Read({"-instdir", "-runafter"});
  EXPECT_EQ(CString("-runafter"), m_settings.m_strInstallDir);
  EXPECT_EQ(1, m_settings.m_bRunAfter);

  m_settings = CSetupSettings();
  m_settings.m_strInstallDir = kDefaultDir;
  Read({"-instdir", "-nodeskico"});  // no such folder: only the option remains
  EXPECT_EQ(CString(kDefaultDir), m_settings.m_strInstallDir);
  EXPECT_EQ(0, m_settings.m_bDesktopIcon);
}

TEST_F(SetupOptionsTest, FlagsAreOnlyEverSetNeverCleared) {
  m_settings.m_bRunAfter = 1;
  m_settings.m_bAllUsers = 1;
  m_settings.m_bDesktopIcon = 0;
  Read({"-autostart"});
  EXPECT_EQ(1, m_settings.m_bRunAfter);
  EXPECT_EQ(1, m_settings.m_bAllUsers);
  EXPECT_EQ(0, m_settings.m_bDesktopIcon);
  EXPECT_EQ(1, m_settings.m_bAutoStart);
}

TEST(SetupOptionsDoubleByteTest, TrailByteIsNotATrailingSeparator) {
  // 0x95 0x5C: one code page 932 character whose trail byte is a backslash.
  const char folder[] = "D:\\\x95\x5C";
  FakeDisk disk{{folder, "D:\\\x95"}};
  const char* argv[] = {"setup.exe", "-instdir", folder};
  CSetupSettings settings;

  ReadSetupOptions(3, argv, settings, disk.Test());
  EXPECT_EQ(CString("D:\\\x95"), settings.m_strInstallDir);  // single-byte: a real backslash

  ScopedCp932 cp932;
  ReadSetupOptions(3, argv, settings, disk.Test());
  EXPECT_EQ(CString(folder), settings.m_strInstallDir);
}
