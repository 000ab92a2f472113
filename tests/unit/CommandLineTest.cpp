#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Cp932.h"

namespace {

// argv as the runtime gives it: the program first, then the arguments.
struct Args {
  explicit Args(std::vector<std::string> words) : m_words(std::move(words)) {
    m_argv.push_back("C:\\dl\\setup.exe");
    for (const std::string& word : m_words) m_argv.push_back(word.c_str());
  }
  int argc() const { return static_cast<int>(m_argv.size()); }
  const char* const* argv() const { return m_argv.data(); }

  std::vector<std::string> m_words;
  std::vector<const char*> m_argv;
};

struct ArgsCase {
  std::vector<std::string> words;
  bool expected;
};

std::string Describe(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

}  // namespace

TEST(CommandLineTest, SilentFlagFromAnyArgumentInAnyCase) {
  const ArgsCase cases[] = {
      {{}, false},
      {{"-s"}, true},
      {{"-S"}, true},
      {{"-install", "-instdir", "D:\\x", "-s"}, true},
      {{"-delself", "C:\\TslUnInst.exe", "-S"}, true},
      {{"/s"}, false},
      {{"-ss"}, false},
      {{"s"}, false},
      {{"-s "}, false},
      {{"-silent"}, false},
      // "-quiet" goes further than "-s", so it is silent too.
      {{"-quiet"}, true},
      {{"-log", "C:\\l.txt", "-QUIET"}, true},
      {{"-quietly"}, false},
      {{"/quiet"}, false},
  };
  for (const ArgsCase& c : cases) {
    Args args(c.words);
    EXPECT_EQ(c.expected, ScanSilentFlag(args.argc(), args.argv())) << Describe(c.words);
  }
}

TEST(CommandLineTest, QuietWaitAndNoCloseFromAnyArgumentInAnyCase) {
  struct Case {
    std::vector<std::string> words;
    bool quiet;
    bool wait;
    bool noClose;
  };
  const Case cases[] = {
      {{}, false, false, false},
      {{"-s"}, false, false, false},
      {{"-quiet"}, true, false, false},
      {{"-install", "-Quiet"}, true, false, false},
      {{"-wait"}, false, true, false},
      {{"-s", "-WAIT"}, false, true, false},
      {{"-quiet", "-wait"}, true, true, false},
      {{"-q"}, false, false, false},
      {{"-waiting"}, false, false, false},
      {{"/wait"}, false, false, false},
      {{"-noclose"}, false, false, true},
      {{"-quiet", "-NoClose"}, true, false, true},
      {{"-install", "-s", "-NOCLOSE"}, false, false, true},
      {{"-noclosing"}, false, false, false},
      {{"/noclose"}, false, false, false},
      {{"-no", "close"}, false, false, false},
  };
  for (const Case& c : cases) {
    Args args(c.words);
    EXPECT_EQ(c.quiet, HasQuietOption(args.argc(), args.argv())) << Describe(c.words);
    EXPECT_EQ(c.wait, HasWaitOption(args.argc(), args.argv())) << Describe(c.words);
    EXPECT_EQ(c.noClose, HasNoCloseOption(args.argc(), args.argv())) << Describe(c.words);
  }
}

TEST(CommandLineTest, LogOptionTakesTheFollowingArgument) {
  struct Case {
    std::vector<std::string> words;
    const char* expected;  // null: no log
  };
  const Case cases[] = {
      {{}, nullptr},
      {{"-log"}, nullptr},  // nothing follows it
      {{"-log", "C:\\Logs\\setup log.txt"}, "C:\\Logs\\setup log.txt"},
      {{"-s", "-LOG", "rel.txt", "-quiet"}, "rel.txt"},
      {{"-log", "first.txt", "-log", "second.txt"}, "second.txt"},
      {{"-log", "kept.txt", "-log"}, "kept.txt"},
      {{"-logfile", "x.txt"}, nullptr},
      {{"/log", "x.txt"}, nullptr},
  };
  for (const Case& c : cases) {
    Args args(c.words);
    const char* found = FindLogOption(args.argc(), args.argv());
    EXPECT_EQ(std::string(c.expected ? c.expected : "<none>"), std::string(found ? found : "<none>"))
        << Describe(c.words);
  }
}

TEST(CommandLineTest, RoleFromTheArgumentsFirstThenTheProgramsName) {
  struct Case {
    std::vector<std::string> words;
    const char* program;
    Role expected;
  };
  const Case cases[] = {
      {{}, "C:\\dl\\setup.exe", Role::kSetup},
      {{"-s"}, "C:\\dl\\TSL6SETUP.EXE", Role::kSetup},
      {{"-install"}, "C:\\Program Files\\Tessaly 6\\TslUnInst.exe", Role::kSetup},
      {{}, "C:\\Program Files\\Tessaly 6\\TslUnInst.exe", Role::kUninstaller},
      {{"-s", "-install"}, "C:\\Program Files\\Tessaly 6\\TslUnInst.exe", Role::kUninstaller},
      {{"-delself", "C:\\Program Files\\Tessaly 6\\TslUnInst.exe"}, "C:\\Temp\\~tsl1.tmp", Role::kRemovalStage},
      // The removal stage goes first, whatever the copy is called.
      {{"-delself", "C:\\x\\TslUnInst.exe"}, "C:\\Temp\\setup.exe", Role::kRemovalStage},
      {{"-delself"}, "C:\\Temp\\~tsl1.tmp", Role::kUninstaller},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {c.program};
    for (const std::string& word : c.words) argv.push_back(word.c_str());
    EXPECT_EQ(c.expected, ChooseRole(static_cast<int>(argv.size()), argv.data(), c.program))
        << c.program << " " << Describe(c.words);
  }
}

TEST(CommandLineTest, ProgramNameItselfIsNeverAnOption) {
  const char* argv[] = {"-s"};
  EXPECT_FALSE(ScanSilentFlag(1, argv));
  const char* argvInstall[] = {"-install"};
  EXPECT_FALSE(IsSetupModeStart(1, argvInstall, "C:\\x\\TslUnInst.exe"));
}

TEST(CommandLineTest, RemovalStageNeedsExactOptionAndAFollowingPath) {
  const ArgsCase cases[] = {
      {{"-delself", "C:\\Apps\\Tessaly 6\\TslUnInst.exe"}, true},
      {{"-delself", "C:\\TslUnInst.exe", "-s"}, true},
      {{"-delself", ""}, true},
      {{"-DELSELF", "C:\\TslUnInst.exe"}, false},
      {{"-Delself", "C:\\TslUnInst.exe"}, false},
      {{"-delself"}, false},
      {{"-s", "-delself", "C:\\TslUnInst.exe"}, false},
      {{"delself", "C:\\TslUnInst.exe"}, false},
  };
  for (const ArgsCase& c : cases) {
    Args args(c.words);
    EXPECT_EQ(c.expected, IsRemovalStageStart(args.argc(), args.argv())) << Describe(c.words);
  }
}

TEST(CommandLineTest, SetupModeFromTheProgramPath) {
  struct Case {
    const char* modulePath;
    bool expected;
  };
  const Case cases[] = {
      {"C:\\Downloads\\SETUP.EXE", true},
      {"C:\\Downloads\\Setup.exe", true},
      {"C:\\Downloads\\mysetup.exe", true},
      {"C:\\Downloads\\setup.exe.d\\TslUnInst.exe", true},
      {"C:\\MySetup.Exe-files\\tool.exe", true},
      {"C:\\Program Files\\Tessaly 6\\TslUnInst.exe", false},
      {"C:\\Windows\\Temp\\uni1A.tmp", false},
      {"C:\\Downloads\\setup.ex", false},
      {"C:\\Downloads\\set-up.exe", false},
      {"C:\\Downloads\\setup_exe", false},
      {"", false},
  };
  const char* argv[] = {"x"};
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsSetupModeStart(1, argv, c.modulePath)) << c.modulePath;
}

TEST(CommandLineTest, InstallOptionCountsOnlyAsFirstArgument) {
  const char* uninstaller = "C:\\Program Files\\Tessaly 6\\TslUnInst.exe";
  const ArgsCase cases[] = {
      {{"-install"}, true},
      {{"-INSTALL"}, true},
      {{"-Install", "-s"}, true},
      {{"-s", "-install"}, false},
      {{"x", "y", "-install"}, false},
      {{"-installer"}, false},
      {{"install"}, false},
      {{}, false},
  };
  for (const ArgsCase& c : cases) {
    Args args(c.words);
    EXPECT_EQ(c.expected, IsSetupModeStart(args.argc(), args.argv(), uninstaller)) << Describe(c.words);
  }
}

TEST(CommandLineTest, SetupNameInDoubleByteTextIsNotLowerCasedFromATrailByte) {
  // 0x83 0x53 is one code page 932 character whose trail byte is 'S'.
  const char path[] = "C:\\x\\\x83SETUP.EXE";
  const char* argv[] = {"x"};
  EXPECT_TRUE(IsSetupModeStart(1, argv, path));  // single-byte: ...s + etup.exe
  ScopedCp932 cp932;
  EXPECT_FALSE(IsSetupModeStart(1, argv, path));
  EXPECT_TRUE(IsSetupModeStart(1, argv, "C:\\\x83\x53\\setup.exe"));
}

TEST(CommandLineTest, NoQuestionOptionFromSecondArgumentOn) {
  const ArgsCase cases[] = {
      {{"/s"}, false},
      {{"-s"}, false},
      {{"-install", "/s"}, true},
      {{"-install", "/S"}, true},
      {{"-install", "-s"}, true},
      {{"-install", "-S"}, true},
      {{"x", "y", "z", "/s"}, true},
      {{"-install", "s"}, false},
      {{"-install", "\\s"}, false},
      {{"-install", "/silent"}, false},
      {{}, false},
  };
  for (const ArgsCase& c : cases) {
    Args args(c.words);
    EXPECT_EQ(c.expected, HasNoQuestionOption(args.argc(), args.argv())) << Describe(c.words);
  }
}
