#include "tools/tslpack/PackageMaker.h"
#include "tools/tslpack/PayloadCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tests/unit/PeImageBytes.h"

namespace {

// A version resource's key as Windows stores it, in UTF-16.
std::string ProgramWithVersion() {
  std::string bytes = "MZ";
  for (char ch : std::string("VS_VERSION_INFO")) bytes += std::string{ch, '\0'};
  return bytes;
}

// A setup folder that a vendor gets right, and its payload list.
class PackageCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    Populate(m_folder.Path());
  }

  // The folder done right, in `root`, which the helpers below then use.
  void Populate(const std::string& root) {
    m_strRoot = root;
    Write("setup.exe", "MZ setup");
    Write("TslyCap6.exe", ProgramWithVersion());
    Write("readme.txt", "read me");
    Write("TslyCap6Man.chm", "manual");
    Write("agreement.txt", "licence");
    Write("HomePage.url", "[InternetShortcut]\nURL=http://www.corvantis.com/\n");
    ASSERT_EQ(0, mkdir((root + "/plugins").c_str(), 0755));
    Write("plugins/jpeg.dll", "MZ jpeg");
    Write("plugins/tiff.dll", "MZ tiff");
    Write("msvcr.dll", "MZ runtime");
  }

  void Write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(m_strRoot + "/" + relative, std::ios::binary) << bytes;
  }
  void WriteList(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    Write("TslUnInst.log", text);
  }
  std::vector<std::string> Check() const {
    std::vector<std::string> lines;
    for (const PackageProblem& problem : CheckSetupFolder(m_strRoot)) lines.push_back(FormatProblem(problem));
    return lines;
  }

  static std::vector<std::string> GoodList() {
    return {"File Copy: TslyCap6.exe",  "File Copy: setup.exe > TslUnInst.exe", "File Copy: readme.txt",
            "File Copy: TslyCap6Man.chm",
            "File Copy: HomePage.url",  "File Copy ind: msvcr.dll",             "Make Dir: plugins",
            "File Copy: plugins\\*.dll", "", "Made Dir: C:\\x", "Shell Link: C:\\x\\a.lnk"};
  }

  CScratchFolder m_folder;
  std::string m_strRoot;
};

TEST_F(PackageCheckTest, AFolderDoneRightHasNoProblem) {
  WriteList(GoodList());
  EXPECT_EQ(std::vector<std::string>{}, Check());
}

struct BrokenListCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> problems;
};

TEST_F(PackageCheckTest, EachBrokenListIsToldWithItsLine) {
  const std::string longLine = "File Copy: " + std::string(520, 'a') + ".txt";
  const std::string deepName = std::string(120, 'd') + "\\" + std::string(120, 'e') + ".txt";
  const BrokenListCase cases[] = {
      // The install log's copy has made the install folder before the first record.
      {"make dir at the head of the list",
       {"Make Dir: plugins", "File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe",
        "File Copy: plugins\\*.dll"},
       {}},
      {"ignored look-alikes",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "file copy: readme.txt",
        " File Copy: readme.txt", "File Move: readme.txt"},
       {"TslUnInst.log:3: error: the installer ignores this line: tags are matched in exact case (\"File Copy: \")",
        "TslUnInst.log:4: error: the installer ignores this line: it does not start at the line's first character "
        "(\"File Copy: \")",
        "TslUnInst.log:5: warning: \"File Move: \" is no record tag; the line is ignored"}},
      {"subfolder without make dir",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "File Copy: plugins\\*.dll"},
       {"TslUnInst.log:3: error: copies into the subfolder \"plugins\" with no earlier \"Make Dir: plugins\""}},
      {"missing file and empty wildcard",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "File Copy: manual.chm",
        "File Copy: *.hlp"},
       {"TslUnInst.log:3: error: \"manual.chm\" is missing from the setup folder",
        "TslUnInst.log:4: error: \"*.hlp\" matches nothing in the setup folder"}},
      {"wildcard matching a folder",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "File Copy: plug*"},
       {"TslUnInst.log:3: error: \"plug*\" matches the folder \"plugins\"; a folder ends the record and the files "
        "after it are not installed"}},
      {"line past the reader's buffer",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", longLine},
       {"TslUnInst.log:3: error: the line is 535 bytes long; the installer reads only the first 511 and takes the "
        "rest as a line of its own",
        "TslUnInst.log:3: error: \"" + longLine.substr(11, 500) + "\" is missing from the setup folder"}},
      {"no uninstaller",
       {"File Copy: TslyCap6.exe"},
       {"TslUnInst.log:0: error: no record installs TslUnInst.exe (\"File Copy: setup.exe > TslUnInst.exe\"): the "
        "installation could never be removed"}},
      {"the same file twice",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "File Copy: readme.txt > TSLYCAP6.EXE"},
       {"TslUnInst.log:3: error: installs \"TSLYCAP6.EXE\", as line 1 does"}},
      {"nested folder left behind by an earlier uninstaller",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "Make Dir: plugins",
        "Make Dir: plugins\\old", "File Copy: plugins\\*.dll"},
       {"TslUnInst.log:4: warning: uninstallers of earlier versions leave the folder \"plugins\" behind: it still "
        "holds this subfolder when its own \"Make Dir: \" record is undone; name it again in a later \"Make Dir: \" "
        "record for them"}},
      {"library record naming no library",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "File Copy ind: readme.txt"},
       {"TslUnInst.log:3: warning: \"readme.txt\" is not a library; \"File Copy ind: \" tests whether Windows can "
        "load it"}},
      {"names leading out of the folders",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "File Copy: readme.txt > ..\\x.txt",
        "Make Dir: C:\\x"},
       {"TslUnInst.log:3: error: \"readme.txt > ..\\x.txt\" leads outside the setup or install folder; nothing is "
        "installed",
        "TslUnInst.log:4: error: \"C:\\x\" leads outside the install folder; nothing is made"}},
      {"path past the Windows limit",
       {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe", "Make Dir: " + deepName.substr(0, 120),
        "File Copy: readme.txt > " + deepName},
       {"TslUnInst.log:4: warning: \"C:\\Program Files (x86)\\Tessaly 6\\" + deepName + "\" is 278 characters, more "
        "than Windows' 259 under the default install folder"}},
  };
  for (const BrokenListCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteList(c.lines);
    // These short lists leave most of the folder uninstalled; what the check
    // says of the folder's files is the subject of FolderContentsAreChecked.
    std::vector<std::string> problems;
    for (const std::string& problem : Check())
      if (problem.find("no record installs it and setup does not read it") == std::string::npos &&
          problem.find("every installation makes the shortcut") == std::string::npos)
        problems.push_back(problem);
    EXPECT_EQ(c.problems, problems);
  }
}

// What the folder holds beside the list: a file nothing installs or reads,
// the missing targets of the shortcuts every installation makes, programs
// and libraries without a signature, and PE files for the other machine
// than their record gives them.
TEST_F(PackageCheckTest, FolderContentsAreChecked) {
  const std::string x86 = PeImageBytes(0x14C, false, false), x64 = PeImageBytes(0x8664, true, false);
  const std::string signedX86 = PeImageBytes(0x14C, false, true), signedX64 = PeImageBytes(0x8664, true, true);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> extraLines;
    std::vector<std::string> removed;
    std::vector<std::string> problems;
  };
  const std::string unsignedTail =
      "; Smart App Control and App Control for Business judge every installed program and library, and "
      "Microsoft's App Certification Kit asks for each to be signed: sign them before the package is made";
  const Case cases[] = {
      {"a file of an earlier run", {{"leftover-notes.txt", "notes"}, {"plugins/old.flt", "old"}}, {}, {},
       {"TslUnInst.log:0: warning: \"leftover-notes.txt\" is in the setup folder, but no record installs it and "
        "setup does not read it; it would only be shipped",
        "TslUnInst.log:0: warning: \"plugins\\old.flt\" is in the setup folder, but no record installs it and "
        "setup does not read it; it would only be shipped"}},
      {"no manual and no read-me", {}, {}, {"TslyCap6Man.chm", "readme.txt"},
       {"TslUnInst.log:3: error: \"readme.txt\" is missing from the setup folder",
        "TslUnInst.log:4: error: \"TslyCap6Man.chm\" is missing from the setup folder",
        "TslUnInst.log:0: warning: every installation makes the shortcut \"Tessaly 6 Help\" to TslyCap6Man.chm, "
        "which no record installs: it would point at nothing",
        "TslUnInst.log:0: warning: every installation makes the shortcut \"Read about Tessaly 6\" to readme.txt, "
        "which no record installs: it would point at nothing"}},
      {"signed files of the right machine", {{"plugins/jpeg.dll", signedX86}, {"bin64/hook.dll", signedX64}},
       {"Make Dir: bin64", "File Copy x64: bin64\\hook.dll"}, {}, {}},
      {"unsigned programs and libraries",
       {{"setup.exe", x86}, {"plugins/jpeg.dll", x86}, {"plugins/tiff.dll", signedX86}}, {}, {},
       {"TslUnInst.log:0: warning: not signed: plugins\\jpeg.dll, setup.exe" + unsignedTail}},
      {"64-bit libraries for every Windows, a 32-bit one for 64-bit Windows only",
       {{"plugins/jpeg.dll", signedX64}, {"plugins/tiff.dll", signedX64}, {"bin64/hook.dll", signedX86}},
       {"Make Dir: bin64", "File Copy x64: bin64\\hook.dll"}, {},
       {"TslUnInst.log:8: warning: installs 64-bit (PE32+) files on 32-bit Windows too, which cannot load them: "
        "plugins\\jpeg.dll, plugins\\tiff.dll; give them a \"File Copy x64: \" record",
        "TslUnInst.log:10: warning: installs 32-bit (PE32) files only on 64-bit Windows: bin64\\hook.dll; a 32-bit "
        "file belongs in a \"File Copy: \" record"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScratchFolder folder;
    ASSERT_TRUE(folder.IsValid());
    Populate(folder.Path());
    for (const std::string& name : c.removed) ASSERT_EQ(0, std::remove((m_strRoot + "/" + name).c_str()));
    ASSERT_EQ(0, mkdir((m_strRoot + "/bin64").c_str(), 0755));
    for (const auto& file : c.files) Write(file.first, file.second);
    std::vector<std::string> list = GoodList();
    list.insert(list.begin() + 8, c.extraLines.begin(), c.extraLines.end());
    WriteList(list);
    EXPECT_EQ(c.problems, Check());
  }
}

TEST_F(PackageCheckTest, TheFolderAsAWholeIsChecked) {
  WriteList(GoodList());
  Write("TslyCap6.exe", "MZ without a version");
  ASSERT_EQ(0, std::remove((m_folder.Path() + "/agreement.txt").c_str()));
  EXPECT_EQ((std::vector<std::string>{
                "TslUnInst.log:0: error: there is no TslyCap6.exe with version information; setup would refuse the "
                "folder as damaged",
                "TslUnInst.log:0: warning: there is no \"agreement.txt\""}),
            Check());

  ASSERT_EQ(0, std::remove((m_folder.Path() + "/TslUnInst.log").c_str()));
  const std::vector<std::string> problems = Check();
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ("TslUnInst.log:0: error: there is no payload list \"TslUnInst.log\"; setup would refuse the folder as "
            "damaged",
            problems.front());
}

}  // namespace

namespace {

// A folder of the application's files made into a setup folder: the list
// works on a first installation, and the check finds nothing.
TEST_F(PackageCheckTest, MadeSetupFolderHasAWorkingOrderAndPassesTheCheck) {
  CScratchFolder application, made;
  ASSERT_TRUE(application.IsValid() && made.IsValid());
  const std::string app = application.Path();
  ASSERT_EQ(0, mkdir((app + "/Samples").c_str(), 0755));
  ASSERT_EQ(0, mkdir((app + "/Samples/Dark").c_str(), 0755));
  for (const auto& file : std::vector<std::pair<std::string, std::string>>{
           {"TslyCap6.exe", ProgramWithVersion()}, {"agreement.txt", "licence"},
           {"HomePage.url", "[InternetShortcut]\n"}, {"readme.txt", "r"}, {"TslyCap6Man.chm", "m"}, {"capx64.dll", "MZ 64"},
           {"msvcr.dll", "MZ runtime"}, {"Samples/one.png", "1"}, {"Samples/Dark/two.png", "2"}})
    std::ofstream(app + "/" + file.first, std::ios::binary) << file.second;
  PackageOptions options;
  options.m_strSetupProgram = m_folder.Path() + "/setup.exe";
  options.m_x64Patterns = {"*x64.dll"};
  options.m_ifAbsent = {"msvcr.dll"};
  options.m_deleteNames = {"old.hlp"};

  ASSERT_EQ("", MakeSetupFolder(app, made.Path() + "/package", options));
  std::ifstream list(made.Path() + "/package/TslUnInst.log", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  EXPECT_EQ("File Copy: TslyCap6.exe\r\nFile Copy: setup.exe > TslUnInst.exe\r\n"
            "File Copy: HomePage.url\r\nFile Copy: TslyCap6Man.chm\r\nFile Copy: agreement.txt\r\n"
            "File Copy x64: capx64.dll\r\nFile Copy ind: msvcr.dll\r\n"
            "File Copy: readme.txt\r\nMake Dir: Samples\r\nFile Copy: Samples\\one.png\r\n"
            "Make Dir: Samples\\Dark\r\nFile Copy: Samples\\Dark\\two.png\r\nMake Dir: Samples\r\n"
            "File Del: old.hlp\r\n",
            text);
  const std::vector<PackageProblem> problems = CheckSetupFolder(made.Path() + "/package");
  EXPECT_TRUE(problems.empty());
  for (const PackageProblem& problem : problems) ADD_FAILURE() << FormatProblem(problem);
  EXPECT_TRUE(std::ifstream(made.Path() + "/package/setup.exe").good());
  EXPECT_TRUE(std::ifstream(made.Path() + "/package/Samples/Dark/two.png").good());
}

}  // namespace
