#include "uninstall/RemovalStageArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Cp932.h"

namespace {

struct QuoteCase {
  const char* path;
  const char* expected;
};

TEST(RemovalStageArgumentsTest, QuotesOnlyPathsWithBlankOrTab) {
  const QuoteCase cases[] = {
      {"C:\\Users\\ann\\Temp\\uni1A2B.tmp", "C:\\Users\\ann\\Temp\\uni1A2B.tmp"},
      {"C:\\Program Files (x86)\\Tessaly 6\\TslUnInst.exe", "\"C:\\Program Files (x86)\\Tessaly 6\\TslUnInst.exe\""},
      {"C:\\Tab\there\\TslUnInst.exe", "\"C:\\Tab\there\\TslUnInst.exe\""},
      {" ", "\" \""},
      {"C:\\trailing\\blank ", "\"C:\\trailing\\blank \""},
      // Only blank and tab count: other white space is no separator on a command line.
      {"C:\\line\nfeed", "C:\\line\nfeed"},
      {"", ""},
      {nullptr, ""},
  };
  for (const QuoteCase& c : cases)
    EXPECT_EQ(CString(c.expected), QuoteIfBlank(c.path)) << (c.path ? c.path : "(null)");
}

TEST(RemovalStageArgumentsTest, QuotesDoubleBytePathsWhole) {
  ScopedCp932 cp932;
  // 0x95 0x5C is one character whose trail byte equals a backslash.
  EXPECT_EQ(CString("\"C:\\\x95\x5C \x95\x5C\\TslUnInst.exe\""), QuoteIfBlank("C:\\\x95\x5C \x95\x5C\\TslUnInst.exe"));
  EXPECT_EQ(CString("C:\\\x95\x5C\\TslUnInst.exe"), QuoteIfBlank("C:\\\x95\x5C\\TslUnInst.exe"));
}

struct FolderCase {
  const char* path;
  const char* expected;
};

TEST(RemovalStageArgumentsTest, FolderIsDriveAndFolderWithTheLastSeparator) {
  const FolderCase cases[] = {
      {"C:\\Program Files (x86)\\Tessaly 6\\TslUnInst.exe", "C:\\Program Files (x86)\\Tessaly 6\\"},
      {"C:\\TslUnInst.exe", "C:\\"},
      {"\\\\server\\share\\Tessaly 6\\TslUnInst.exe", "\\\\server\\share\\Tessaly 6\\"},
      {"C:/Tessaly 6/TslUnInst.exe", "C:/Tessaly 6/"},
      {"C:\\Tessaly 6/sub\\TslUnInst.exe", "C:\\Tessaly 6/sub\\"},
      {"C:/Tessaly 6\\sub/TslUnInst.exe", "C:/Tessaly 6\\sub/"},
      // A path that names a folder keeps all of it; no file is named.
      {"C:\\Tessaly 6\\", "C:\\Tessaly 6\\"},
      {"C:\\Tessaly 6\\no such file.exe", "C:\\Tessaly 6\\"},
      {"c:/TslUnInst.exe", "c:/"},
      {"//server/share/TslUnInst.exe", "//server/share/"},
  };
  for (const FolderCase& c : cases) {
    CString folder("<untouched>");
    EXPECT_TRUE(GetUninstallerFolder(c.path, folder)) << c.path;
    EXPECT_EQ(CString(c.expected), folder) << c.path;
  }
}

// Relative folders would name another folder once the uninstall has made
// the drive's root the current folder.
TEST(RemovalStageArgumentsTest, PathThatIsNotFullyQualifiedIsRefused) {
  for (const char* path : {"TslUnInst.exe", "C:TslUnInst.exe", "C:Tessaly 6\\TslUnInst.exe", "relative\\TslUnInst.exe",
                           "..\\TslUnInst.exe", "\\Tessaly 6\\TslUnInst.exe", "/TslUnInst.exe", "1:\\TslUnInst.exe", "",
                           static_cast<const char*>(nullptr)}) {
    CString folder("<untouched>");
    EXPECT_FALSE(GetUninstallerFolder(path, folder)) << (path ? path : "(null)");
    EXPECT_EQ(CString("<untouched>"), folder) << (path ? path : "(null)");
  }
}

// "C:\" + a folder of the given length in all + "\TslUnInst.exe".
std::string UninstallerPathOfLength(size_t length) {
  const std::string name = "\\TslUnInst.exe";
  return "C:\\" + std::string(length - 3 - name.size(), 'd') + name;
}

TEST(RemovalStageArgumentsTest, PathMustFitThePathBuffer) {
  // 259 bytes and the terminator fill the buffer exactly.
  const std::string fits = UninstallerPathOfLength(259);
  CString folder("<untouched>");
  ASSERT_TRUE(GetUninstallerFolder(fits.c_str(), folder));
  EXPECT_EQ(CString(fits.substr(0, fits.size() - std::string("TslUnInst.exe").size()).c_str()), folder);

  // One more byte would be cut; even its folder part alone would fit, yet
  // the path is refused as a whole, untouched.
  for (size_t length : {260u, 261u, 400u}) {
    const std::string tooLong = UninstallerPathOfLength(length);
    CString untouched("<untouched>");
    EXPECT_FALSE(GetUninstallerFolder(tooLong.c_str(), untouched)) << length;
    EXPECT_EQ(CString("<untouched>"), untouched) << length;
  }
}

TEST(RemovalStageArgumentsTest, TrailByteIsNoSeparator) {
  ScopedCp932 cp932;
  const FolderCase cases[] = {
      // The name ends in a character whose trail byte equals a backslash.
      {"C:\\Tessaly 6\\\x95\x5C", "C:\\Tessaly 6\\"},
      {"C:\\\x95\x5C\\TslUnInst.exe", "C:\\\x95\x5C\\"},
      {"C:\\\x95\x5C/\x95\x5C", "C:\\\x95\x5C/"},
  };
  for (const FolderCase& c : cases) {
    CString folder("<untouched>");
    EXPECT_TRUE(GetUninstallerFolder(c.path, folder)) << c.path;
    EXPECT_EQ(CString(c.expected), folder) << c.path;
  }
  CString folder("<untouched>");
  EXPECT_FALSE(GetUninstallerFolder("\x95\x5C", folder)) << "a lone double-byte name has no folder";
  EXPECT_FALSE(GetUninstallerFolder("\x95\x5C\\TslUnInst.exe", folder)) << "a relative double-byte folder";
  EXPECT_EQ(CString("<untouched>"), folder);
}

}  // namespace

TEST(RemovalStageArgumentsTest, ReportPipeIsAPlainDecimalAfterThePath) {
  struct Case {
    std::vector<const char*> argv;
    unsigned long long expected;
  };
  const Case cases[] = {
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe"}, 0},
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-report", "1234"}, 1234},
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-s", "-log", "C:\\l.txt", "-report", "88"}, 88},
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-report"}, 0},         // no value
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-report", "12x"}, 0},  // not a number
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-report", "-5"}, 0},
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-report", ""}, 0},
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-report", "1234567890123456789"}, 0},  // too long
      {{"uni1.tmp", "-delself", "C:\\T\\TslUnInst.exe", "-REPORT", "7"}, 0},   // exact case, as "-delself"
      {{"uni1.tmp", "-delself", "-report", "7"}, 0},  // the path's place is never the option
  };
  for (const Case& c : cases) {
    std::string described;
    for (const char* word : c.argv) described += std::string("[") + word + "]";
    EXPECT_EQ(c.expected, FindReportPipeOption(static_cast<int>(c.argv.size()), c.argv.data())) << described;
  }
}

namespace {

TEST(RemovalStageArgumentsTest, OnlyAnInstalledUninstallersPathIsTakenForOne) {
  struct FormCase {
    const char* path;
    bool uninstaller;
  };
  const std::string tooLong = "C:\\" + std::string(250, 'a') + "\\TslUnInst.exe";
  const FormCase cases[] = {
      {"C:\\Program Files\\Tessaly 6\\TslUnInst.exe", true},
      {"d:\\apps\\TSLUNINST.EXE", true},
      {"C:\\Program Files\\Tessaly 6\\setup.exe", false},
      {"C:\\Program Files\\Tessaly 6\\TslUnInst.exe.bak", false},
      {"C:\\Program Files\\Tessaly 6\\", false},
      {"C:\\TslUnInst.exe", false},  // a drive's root is no installation folder
      {"C:\\Windows\\..\\Program Files\\Tessaly 6\\TslUnInst.exe", false},
      {"\\\\server\\share\\Tessaly 6\\TslUnInst.exe", false},
      {"\\\\?\\C:\\Program Files\\Tessaly 6\\TslUnInst.exe", false},
      {"C:/Program Files/Tessaly 6/TslUnInst.exe", false},
      {"Tessaly 6\\TslUnInst.exe", false},
      {tooLong.c_str(), false},
      {"", false},
      {nullptr, false},
  };
  for (const FormCase& c : cases)
    EXPECT_EQ(c.uninstaller, IsUninstallerPathForm(c.path)) << (c.path != nullptr ? c.path : "null");
}

}  // namespace
