// tslpack explain on small setup folders: the folder state the installer
// meets decides what a record does, first and over an earlier installation.
#include "tools/tslpack/PackageExplain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace {

class PackageExplainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_setup.IsValid() && m_installed.IsValid());
    for (const char* folder : {"/Extras", "/x64"}) ASSERT_EQ(0, mkdir((m_setup.Path() + folder).c_str(), 0755));
    for (const char* file : {"setup.exe", "TslyCap6.exe", "b.txt", "A.txt", "Extras/extra.txt", "x64/hook.dll"})
      Write(m_setup.Path() + "/" + file, "bytes");
    Write(m_setup.Path() + "/TslUnInst.log",
          "Make Dir: Extras\r\n"                          // 1
          "File Copy: Extras\\*.txt\r\n"                  // 2
          "File Copy: *.txt\r\n"                          // 3
          "File Copy x64: x64\\hook.dll > hook64.dll\r\n" // 4
          "file copy: b.txt\r\n"                          // 5
          "File Copy: ..\\secret.txt\r\n"                 // 6
          "File Del: old\\*.tmp\r\n"                      // 7
          "\r\n"                                          // 8
          "File Copy: setup.exe > TslUnInst.exe\r\n"      // 9
          "File Copy: nothing*.dat\r\n");                 // 10
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string Explain(bool on64, bool over) const {
    ExplainOptions options;
    options.m_b64BitWindows = on64;
    if (over) options.m_strOver = m_installed.Path();
    std::string failure;
    const std::string text = ExplainSetupFolder(m_setup.Path(), options, failure);
    EXPECT_EQ(failure, "");
    return text;
  }

  static void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = text.find("\n" + line + "\n", at);
      EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << text;
      if (found != std::string::npos) at = found + 1;
    }
  }

  CScratchFolder m_setup, m_installed;
};

TEST_F(PackageExplainTest, AFirstInstallationOn32BitWindows) {
  const std::string text = Explain(false, false);
  ExpectInOrder(text, {
      "Folders made and files placed:",
      // The install log's copy makes the install folder before the first record.
      "  makes the install folder, with its parents",
      "  TslUnInst.log: the payload list, as the install log",
      "  TslUnInst.log:1: folder Extras",
      "  TslUnInst.log:2: file Extras\\extra.txt -> Extras\\extra.txt",
      "  TslUnInst.log:3: file A.txt -> A.txt",
      "  TslUnInst.log:3: file b.txt -> b.txt",
      "  TslUnInst.log:9: file setup.exe -> TslUnInst.exe",
      "Records skipped:",
      "  TslUnInst.log:4: \"File Copy x64: x64\\hook.dll > hook64.dll\": only on 64-bit Windows",
      "  TslUnInst.log:5: \"file copy: b.txt\": no record tag in exact case at the line's first character; the "
      "installer ignores the line",
      "  TslUnInst.log:6: \"File Copy: ..\\secret.txt\": the name leads outside the setup or install folder; "
      "nothing is done",
      "  TslUnInst.log:10: \"File Copy: nothing*.dat\": \"nothing*.dat\" matches nothing in the setup folder",
      "The install log it leaves:",
  });
  EXPECT_EQ(text.find("Clean-up"), std::string::npos);
  EXPECT_EQ(text.find(":8:"), std::string::npos);  // a blank line is no record to tell of
}

// A record that the installer counts as a file not placed (a name leading
// outside, a file named outright that is missing) makes a first
// installation take itself back, and explain says so; a wildcard that
// matches nothing does not, and over an earlier installation nothing is
// taken back.
TEST_F(PackageExplainTest, AFailingRecordTakesTheFirstInstallationBack) {
  const std::string takenBack = "A record fails, so the first installation ends with 1603 and takes back what it placed:";
  struct Case {
    const char* name;
    const char* list;
    bool over;
    bool expected;
  };
  const Case cases[] = {
      {"a name leading outside", "File Copy: A.txt\r\nFile Copy: ..\\secret.txt\r\n", false, true},
      {"a file named outright that is missing", "File Copy: A.txt\r\nFile Copy: missing.txt\r\n", false, true},
      {"a renamed copy into a folder not made", "File Copy: A.txt > Skins\\a.txt\r\n", false, true},
      {"a wildcard matching nothing", "File Copy: A.txt\r\nFile Copy: nothing*.dat\r\n", false, false},
      {"every record placed", "File Copy: A.txt\r\nFile Copy: setup.exe > TslUnInst.exe\r\n", false, false},
      {"over an earlier installation", "File Copy: A.txt\r\nFile Copy: missing.txt\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(m_setup.Path() + "/TslUnInst.log", c.list);
    const std::string text = Explain(false, c.over);
    EXPECT_EQ(c.expected, text.find(takenBack) != std::string::npos) << text;
    // Where it is taken back, no install log stays to remove by.
    EXPECT_EQ(c.expected, text.find("The install log it leaves:\n  none\n") != std::string::npos) << text;
  }
}

// Over an earlier installation the install folder is there: "Make Dir: "
// acts, and the clean-up of the old logs and "File Del: " comes first.
TEST_F(PackageExplainTest, OverAnEarlierInstallationOn64BitWindows) {
  ASSERT_EQ(0, mkdir((m_installed.Path() + "/old").c_str(), 0755));
  Write(m_installed.Path() + "/old/a.tmp", "");
  Write(m_installed.Path() + "/old/keep.txt", "");
  Write(m_installed.Path() + "/install.log", "Shell Link: C:\\G\\T.lnk\r\nShell Link: C:\\G\\T.txt\r\nMade Dir: C:\\G\r\n");
  const std::string text = Explain(true, true);
  ExpectInOrder(text, {
      "Clean-up of the earlier installation, first:",
      "  earlier install.log:1: removes the shortcut C:\\G\\T.lnk",
      "  earlier install.log:3: removes the folder C:\\G and its parents, as far as they are empty",
      "  TslUnInst.log:7: deletes old\\a.tmp",
      "Folders made and files placed:",
      "  TslUnInst.log:1: folder Extras",
      "  TslUnInst.log:2: file Extras\\extra.txt -> Extras\\extra.txt",
      "  TslUnInst.log:3: file A.txt -> A.txt",
      "  TslUnInst.log:4: file x64\\hook.dll -> hook64.dll",
      "Records skipped:",
  });
  EXPECT_EQ(text.find("T.txt"), std::string::npos);  // only shortcuts are removed
  EXPECT_EQ(text.find("keep.txt"), std::string::npos);
  EXPECT_EQ(text.find("makes the install folder"), std::string::npos);
}

// The clean-up removes the list's empty "Make Dir: " folders deepest first,
// as the uninstaller does: a parent named before its subfolder goes too.
TEST_F(PackageExplainTest, EmptyMadeFoldersOfTheCleanUpGoDeepestFirst) {
  for (const char* folder : {"/Extras", "/Extras/Skins", "/Extras/Skins/Dark"})
    ASSERT_EQ(0, mkdir((m_installed.Path() + folder).c_str(), 0755));
  Write(m_setup.Path() + "/TslUnInst.log",
        "File Copy: TslyCap6.exe\r\n"               // 1
        "Make Dir: Extras\r\n"                      // 2
        "Make Dir: Extras\\Skins\r\n"               // 3
        "Make Dir: Extras\\Skins\\Dark\r\n"         // 4
        "File Copy: setup.exe > TslUnInst.exe\r\n");  // 5
  ExpectInOrder(Explain(true, true), {
      "Clean-up of the earlier installation, first:",
      "  TslUnInst.log:4: removes the empty folder Extras\\Skins\\Dark",
      "  TslUnInst.log:3: removes the empty folder Extras\\Skins",
      "  TslUnInst.log:2: removes the empty folder Extras",
      "Folders made and files placed:",
  });
}

TEST(PackageExplainFolderTest, AFolderWithoutAPayloadListIsRefused) {
  CScratchFolder empty;
  std::string failure;
  EXPECT_EQ(ExplainSetupFolder(empty.Path(), ExplainOptions(), failure), "");
  EXPECT_NE(failure.find("no payload list"), std::string::npos);
}

}  // namespace
