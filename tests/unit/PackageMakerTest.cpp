#include "tools/tslpack/PackageMaker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tslpack/FolderFiles.h"
#include "tools/tslpack/PackagePattern.h"
#include "tools/tslpack/PayloadCheck.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ProgramWithVersion() {
  std::string bytes = "MZ";
  for (char ch : std::string("VS_VERSION_INFO")) bytes += std::string{ch, '\0'};
  return bytes;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// An application folder with libraries in subfolders, the setup program
// beside it, and a setup folder to make.
class PackageMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.IsValid());
    for (const auto& file : std::vector<std::pair<std::string, std::string>>{
             {"TslyCap6.exe", ProgramWithVersion()}, {"agreement.txt", "licence"},
             {"HomePage.url", "[InternetShortcut]\n"}, {"readme.txt", "r"}, {"TslyCap6Man.chm", "m"},
             {"x.dll", "MZ x"}, {"bin/a.dll", "MZ a"}, {"bin/b.dll", "MZ b"}, {"bin/msvcp140.dll", "MZ rt"},
             {"bin/sub/c.dll", "MZ c"}, {"help/index.html", "<p>"}})
      WriteFile(m_app / file.first, file.second);
    WriteFile(m_root / "setup.exe", "MZ setup");
    m_options.m_strSetupProgram = (m_root / "setup.exe").string();
  }

  std::string Make() const { return MakeSetupFolder(m_app.string(), m_setup.string(), m_options); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const FolderFile& file : ListFolderFiles(m_setup.string())) names.push_back(file.m_strName);
    return names;
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    const std::string text = ReadAll(m_setup / "TslUnInst.log");
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  CScratchFolder m_scratch;
  fs::path m_root = m_scratch.Path(), m_app = m_root / "application", m_setup = m_root / "setup";
  PackageOptions m_options;
};

// A second make into a folder that holds a file of its own (an earlier run's,
// a stray note) is refused and touches nothing; with --replace the folder
// holds exactly what a first make writes. A make over its own output alone
// needs no --replace.
TEST_F(PackageMakerTest, TheSetupFolderIsAlwaysFresh) {
  ASSERT_EQ("", Make());
  const std::vector<std::string> fresh = Files();
  EXPECT_EQ("", Make()) << "a make over what make made";
  EXPECT_EQ(fresh, Files());

  struct Case {
    const char* name;
    std::string stray;  // relative to the setup folder
    const char* told;
  };
  for (const Case& c : {Case{"a stray note", "leftover-notes.txt", "\"leftover-notes.txt\""},
                        Case{"a file the application no longer has", "bin/old.dll", "\"bin/old.dll\""},
                        Case{"a folder of its own", "plugins/p.flt", "\"plugins\""}}) {
    SCOPED_TRACE(c.name);
    WriteFile(m_setup / c.stray, "stray");
    m_options.m_bReplace = false;
    const std::string refused = Make();
    EXPECT_NE(std::string::npos, refused.find(std::string("holds ") + c.told)) << refused;
    EXPECT_NE(std::string::npos, refused.find("--replace")) << refused;
    EXPECT_EQ("stray", ReadAll(m_setup / c.stray));
    m_options.m_bReplace = true;
    EXPECT_EQ("", Make());
    EXPECT_EQ(fresh, Files());
    EXPECT_FALSE(fs::exists(m_setup / c.stray));
  }
}

// --replace empties only a setup folder (one with a payload list), never a
// folder given by mistake; a setup folder inside the application folder,
// or around it, is refused before anything is written.
TEST_F(PackageMakerTest, NoFolderOfAnotherKindIsEmptied) {
  WriteFile(m_setup / "thesis.tex", "years of work");
  m_options.m_bReplace = true;
  EXPECT_NE(std::string::npos, Make().find("no payload list")) << Make();
  EXPECT_EQ("years of work", ReadAll(m_setup / "thesis.tex"));

  for (const fs::path& setup : {m_app / "setup", m_app, m_root}) {
    SCOPED_TRACE(setup.string());
    EXPECT_NE(std::string::npos, MakeSetupFolder(m_app.string(), setup.string(), m_options).find("inside one another"));
  }
  EXPECT_EQ("r", ReadAll(m_app / "readme.txt"));
  EXPECT_FALSE(fs::exists(m_app / "setup"));
}

// A library in a subfolder gets its "File Copy ind: " record after the
// folder's "Make Dir: ", named by its path, and the folder passes the check.
TEST_F(PackageMakerTest, LibrariesInSubfoldersAreCopiedOnlyWhereAbsent) {
  for (const char* given : {"bin/msvcp140.dll", "bin\\msvcp140.dll", "msvcp140.dll"}) {
    SCOPED_TRACE(given);
    m_options.m_ifAbsent = {given};
    m_options.m_bReplace = true;
    ASSERT_EQ("", Make());
    const std::vector<std::string> records = Records();
    const auto makeDir = std::find(records.begin(), records.end(), "Make Dir: bin");
    const auto library = std::find(records.begin(), records.end(), "File Copy ind: bin\\msvcp140.dll");
    ASSERT_NE(records.end(), library);
    EXPECT_LT(makeDir, library);
    EXPECT_EQ(records.end(), std::find(records.begin(), records.end(), "File Copy: bin\\msvcp140.dll"));
    for (const PackageProblem& problem : CheckSetupFolder(m_setup.string()))
      EXPECT_FALSE(problem.m_bError) << FormatProblem(problem);
  }
}

// Which files each --x64 pattern gives a "File Copy x64: " record, and a
// pattern that matches nothing refused, with the setup folder untouched.
TEST_F(PackageMakerTest, X64PatternsMatchPathsInsideTheApplicationFolder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> x64;
  };
  const Case cases[] = {
      {"bin\\*.dll", {"bin\\a.dll", "bin\\b.dll", "bin\\msvcp140.dll"}},
      {"bin/*.dll", {"bin\\a.dll", "bin\\b.dll", "bin\\msvcp140.dll"}},
      {"BIN\\A.DLL", {"bin\\a.dll"}},
      {"bin\\*\\*.dll", {"bin\\sub\\c.dll"}},
      {"*.dll", {"x.dll", "bin\\a.dll", "bin\\b.dll", "bin\\msvcp140.dll", "bin\\sub\\c.dll"}},
      {"c.dll", {"bin\\sub\\c.dll"}},
  };
  m_options.m_bReplace = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    m_options.m_x64Patterns = {c.pattern};
    ASSERT_EQ("", Make());
    std::vector<std::string> x64;
    for (const std::string& record : Records())
      if (record.rfind("File Copy x64: ", 0) == 0) x64.push_back(record.substr(15));
    EXPECT_EQ(c.x64, x64);
  }
  for (const char* nothing : {"lib\\*.dll", "bin\\*.exe", "bin\\a.dll\\x"}) {
    SCOPED_TRACE(nothing);
    m_options.m_x64Patterns = {nothing};
    const std::string before = ReadAll(m_setup / "TslUnInst.log");
    const std::string refused = Make();
    EXPECT_NE(std::string::npos, refused.find(std::string("--x64 \"") + nothing + "\" matches no file")) << refused;
    EXPECT_EQ(before, ReadAll(m_setup / "TslUnInst.log"));
  }
  m_options.m_x64Patterns.clear();
  m_options.m_ifAbsent = {"bin\\vcruntime140.dll"};
  EXPECT_NE(std::string::npos, Make().find("--if-absent \"bin\\vcruntime140.dll\" matches no file"));
  // A wildcard never reaches across a folder's separator.
  EXPECT_FALSE(MatchesPackagePattern("bin\\sub\\c.dll", "bin\\*.dll"));
  EXPECT_FALSE(MatchesPackagePattern("bin\\sub\\c.dll", "*\\c.dll"));
  EXPECT_TRUE(MatchesPackagePattern("bin\\sub\\c.dll", "*\\*\\c.dll"));
}

}  // namespace
