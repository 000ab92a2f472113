#include "app/GroupRecovery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace {

const char kPrograms[] = "C:\\Users\\Ann\\Start Menu\\Programs";
const char kStartup[] = "C:\\Users\\Ann\\Start Menu\\Programs\\Startup";

class GroupRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    m_dir = m_folder.Path();
    m_log = m_dir + "/TslUnInst.log";
  }

  CString Recover(const std::string& log, const char* programs = kPrograms, const char* startup = kStartup) {
    std::ofstream(m_log, std::ios::binary) << log;
    CString group = "Tessaly 6";
    RecoverGroupFromLog(m_log.c_str(), programs, startup, group);
    return group;
  }

  CScratchFolder m_folder;
  std::string m_dir;
  std::string m_log;
};

TEST_F(GroupRecoveryTest, LastQualifyingLinkNamesTheGroupInItsOwnCase) {
  struct Case {
    const char* name;
    std::string log;
    const char* group;
  };
  const std::string p = std::string(kPrograms);
  const Case cases[] = {
      {"group", "Shell Link: " + p + "\\My Tools\\Tessaly 6.lnk\r\n", "My Tools"},
      {"nested", "Shell Link: " + p + "\\Corvantis\\Tessaly 6\\Tessaly 6.lnk\r\n", "Corvantis\\Tessaly 6"},
      {"directly in Programs", "Shell Link: " + p + "\\Tessaly 6.lnk\r\n", ""},
      {"other letter case of the folders", "Shell Link: C:\\USERS\\ann\\START MENU\\programs\\Grp\\a.lnk\r\n", "Grp"},
      {"last record decides",
       "Shell Link: " + p + "\\First\\a.lnk\r\nShell Link: " + p + "\\Second\\a.lnk\r\nShell Link: D:\\x\\a.lnk\r\n",
       "Second"},
      {"startup link never", "Shell Link: " + p + "\\Startup\\Tessaly 6.lnk\r\n", "Tessaly 6"},
      {"desktop link never", "Shell Link: C:\\Users\\Ann\\Desktop\\Tessaly 6.lnk\r\n", "Tessaly 6"},
      {"other tags and case", "Made Dir: " + p + "\\Made\r\nshell link: " + p + "\\Lower\\a.lnk\r\n", "Tessaly 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(CString(c.group), Recover(c.log)) << c.name;
}

TEST_F(GroupRecoveryTest, EmptyFoldersAndMissingLog) {
  const std::string link = "Shell Link: " + std::string(kPrograms) + "\\Grp\\a.lnk\r\n";
  // An empty Startup path occurs in every link.
  EXPECT_EQ(CString("Tessaly 6"), Recover(link, kPrograms, ""));
  // An empty Programs path is a lone backslash: only a path that begins with one matches.
  EXPECT_EQ(CString("Tessaly 6"), Recover(link, "", kStartup));
  EXPECT_EQ(CString("Grp"), Recover("Shell Link: \\Grp\\a.lnk\r\n", "", kStartup));

  CString group = "Tessaly 6";
  RecoverGroupFromLog((m_dir + "/missing.log").c_str(), kPrograms, kStartup, group);
  EXPECT_EQ(CString("Tessaly 6"), group);
}

}  // namespace
