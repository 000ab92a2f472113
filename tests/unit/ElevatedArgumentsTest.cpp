/*
 * Checks how the arguments for an elevated start are put together: each one quoted for Windows,
 * the given ones filtered, the new choices appended, and the finished line read back as options.
 * The quoting is compared as exact text and then undone by a small splitter, so that a mistake the
 * eye accepts still shows. The last test quotes the same bytes under two code pages, which need
 * different results.
 */
#include "app/ElevatedArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SetupOptions.h"
#include "core/SetupSettings.h"
#include "tests/support/Cp932.h"

namespace {

// The runtime's split of a command line, as Windows' C runtime reads one:
// what a quoted argument must come back as.
std::vector<std::string> SplitAsTheRuntimeDoes(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
      // Backslashes are special only before a quote: each pair gives one, and an odd one left over
      // makes the quote a plain character. In "C:\My Apps\\" the last two become one and the quote
      // still closes; in "a\\\"b" three become one backslash and a literal quote.
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
      } else {
        arg.append(backslashes, '\\');
        if (i >= line.size()) break;
        // Backslashes outside quotes may end right at a blank, which closes the argument; the
        // outer loop then skips that blank.
        if (!quoted && (line[i] == ' ' || line[i] == '\t')) break;
        arg += line[i];
      }
    }
    args.push_back(arg);
  }
  return args;
}

TEST(ElevatedArgumentsTest, EachArgumentComesBackWhole) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  const Case cases[] = {
      {"-autostart", "-autostart"},
      {"C:\\Apps", "C:\\Apps"},
      {"", "\"\""},
      {"C:\\Program Files\\Tessaly 6", "\"C:\\Program Files\\Tessaly 6\""},
      {"C:\\My Apps\\", "\"C:\\My Apps\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"tab\there", "\"tab\there\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CString(c.quoted), QuoteArgument(c.argument)) << c.argument;
    const std::vector<std::string> back = SplitAsTheRuntimeDoes(QuoteArgument(c.argument).Str());
    EXPECT_EQ(std::vector<std::string>{c.argument}, back) << c.argument;
  }
}

TEST(ElevatedArgumentsTest, TheGivenArgumentsThenTheChoices) {
  struct Case {
    std::vector<const char*> argv;
    const char* chosen;
    const char* arguments;
  };
  // The program's own name, an earlier scope and an earlier -elevated with the folder after it are
  // left out, so E:\Old does not return. An empty choice is still written as "", which keeps a
  // word after -elevated.
  const Case cases[] = {
      {{"setup.exe"}, "", "-allusers -elevated \"\""},
      {{"setup.exe", "-autostart", "-log", "C:\\my logs\\s.log"}, "D:\\Apps",
       "-autostart -log \"C:\\my logs\\s.log\" -allusers -elevated D:\\Apps"},
      // The scope is the one chosen now, and a hand-over is never handed on.
      {{"setup.exe", "-CurrentUser", "-nodeskico"}, "D:\\Shared Apps",
       "-nodeskico -allusers -elevated \"D:\\Shared Apps\""},
      {{"setup.exe", "-elevated", "E:\\Old", "-runafter"}, "", "-runafter -allusers -elevated \"\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.arguments), BuildElevatedArguments(static_cast<int>(c.argv.size()), c.argv.data(), c.chosen))
        << c.arguments;
}

// What the elevated start reads back: the marker, the chosen folder (which
// need not exist), and all users.
TEST(ElevatedArgumentsTest, TheStartedSetupReadsTheChoicesBack) {
  for (const char* chosen : {"", "D:\\Shared Apps", "D:\\Shared Apps\\"}) {
    const char* given[] = {"setup.exe", "-currentuser", "-autostart"};
    const std::string line = std::string("setup.exe ") + BuildElevatedArguments(3, given, chosen).Str();
    const std::vector<std::string> words = SplitAsTheRuntimeDoes(line);
    std::vector<const char*> argv;
    // The pointers lead into the strings of words, which must stay alive and unchanged until the
    // options are read.
    for (const std::string& word : words) argv.push_back(word.c_str());
    CSetupSettings settings;
    settings.m_strInstallDir = "C:\\Program Files\\Tessaly 6";
    // The callback says no to whatever it is asked, and the chosen folder must be taken all the
    // same.
    ReadSetupOptions(static_cast<int>(argv.size()), argv.data(), settings, [](const char*) { return false; });
    EXPECT_EQ(1, settings.m_bElevatedStart) << line;
    // A backslash at the end of the choice survives the quoting but is gone from the setting.
    EXPECT_EQ(CString(*chosen ? "D:\\Shared Apps" : ""), settings.m_strChosenDir) << line;
    EXPECT_EQ(1, settings.m_bAllUsers) << line;
    EXPECT_EQ(0, settings.m_bCurrentUser) << line;
    EXPECT_EQ(1, settings.m_bAutoStart) << line;
    EXPECT_EQ(CString("C:\\Program Files\\Tessaly 6"), settings.m_strInstallDir) << line;
  }
}

TEST(ElevatedArgumentsTest, ATrailByteIsNoBackslash) {
  // 0x95 0x5C: one code page 932 character whose trail byte is a backslash,
  // before the closing quote.
  const char folder[] = "D:\\My \x95\x5C";
  EXPECT_EQ(CString("\"D:\\My \x95\\\\\""), QuoteArgument(folder));  // single-byte: a real backslash, doubled
  // This must come after the first expectation, which needs a single-byte code page.
  ScopedCp932 cp932;
  EXPECT_EQ(CString("\"D:\\My \x95\x5C\""), QuoteArgument(folder));
}

}  // namespace
