// The stub's portable rules: which entry names may be unpacked, and how
// the package's command line is handed on and read for "-s".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sfx/CommandTail.h"
#include "sfx/EntryName.h"

namespace {

std::string Narrow(const WideText& text) { return std::string(text.begin(), text.end()); }

TEST(SfxEntryNameTest, OnlyNamesThatStayInsideTheFolderAndNameAFile) {
  struct Case {
    const wchar_t* name;
    bool safe;
  };
  const Case cases[] = {
      {L"setup.exe", true},
      {L"Samples\\Dark\\two.png", true},
      {L"Samples/one.png", true},
      {L"..\\evil.exe", false},
      {L"Samples\\..\\..\\evil.exe", false},
      {L"a/../b", false},
      {L"..", false},
      {L".\\setup.exe", false},
      {L"\\Windows\\evil.dll", false},
      {L"/etc/evil", false},
      {L"C:\\evil.exe", false},
      {L"C:evil.exe", false},
      {L"setup.exe:stream", false},
      {L"\\\\server\\share\\evil", false},
      {L"Samples\\\\two.png", false},
      {L"Samples\\", false},
      {L"", false},
      {L"name.", false},
      {L"name ", false},
      {L"CON", false},
      {L"nul.txt", false},
      {L"Samples\\com1.png", false},
      {L"lpt9", false},
      {L"com10.txt", true},
      {L"console.txt", true},
      {L"a*b", false},
      {L"a?b", false},
      {L"a\tb", false},
      {L"..foo", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.safe, IsSafeEntryName(c.name)) << Narrow(c.name);
}

TEST(SfxEntryNameTest, ParentFolderWithBackslashes) {
  EXPECT_EQ(WideText(L""), ParentOfEntry(L"setup.exe"));
  EXPECT_EQ(WideText(L"Samples"), ParentOfEntry(L"Samples\\one.png"));
  EXPECT_EQ(WideText(L"Samples\\Dark"), ParentOfEntry(L"Samples/Dark/two.png"));
}

TEST(SfxCommandTailTest, WhatFollowsTheProgramNameIsHandedOnAsItCame) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* tail;
  };
  const Case cases[] = {
      {L"package.exe", L""},
      {L"package.exe -s", L"-s"},
      {L"package.exe   -s  -instdir \"C:\\a b\"", L"-s  -instdir \"C:\\a b\""},
      {L"\"C:\\Down loads\\package.exe\" -s", L"-s"},
      {L"\"C:\\Down loads\\package.exe\"-s", L"-s"},
      {L"\"C:\\unclosed -s", L""},
      {L"package.exe\t\"x\"", L"\"x\""},
  };
  for (const Case& c : cases) EXPECT_EQ(WideText(c.tail), WideText(SkipProgramName(c.commandLine))) << Narrow(c.commandLine);
}

TEST(SfxCommandTailTest, ArgumentsSplitAsTheRuntimeSplitsThem) {
  struct Case {
    const wchar_t* tail;
    std::vector<const wchar_t*> arguments;
  };
  const Case cases[] = {
      {L"", {}},
      {L"-s -instdir \"C:\\Program Files\\T 6\"", {L"-s", L"-instdir", L"C:\\Program Files\\T 6"}},
      {L"a\\\\\\\"b", {L"a\\\"b"}},
      {L"\"a\\\\\" b", {L"a\\", L"b"}},
      {L"a\\b c\\\\", {L"a\\b", L"c\\\\"}},
      {L"\"a\"\"b\" c", {L"a\"b", L"c"}},
      {L"\"\" x", {L"", L"x"}},
      {L"  \t-s\t ", {L"-s"}},
  };
  for (const Case& c : cases) {
    const std::vector<WideText> actual = SplitArguments(c.tail);
    ASSERT_EQ(c.arguments.size(), actual.size()) << Narrow(c.tail);
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(WideText(c.arguments[i]), actual[i]) << Narrow(c.tail);
  }
}

TEST(SfxCommandTailTest, LogFileAsSetupReadsIt) {
  EXPECT_EQ(WideText(L"C:\\a b\\l.txt"), FindLogArgument(SplitArguments(L"-quiet -LOG \"C:\\a b\\l.txt\"")));
  EXPECT_EQ(WideText(L"second.txt"), FindLogArgument(SplitArguments(L"-log first.txt -log second.txt")));
  EXPECT_EQ(WideText(), FindLogArgument(SplitArguments(L"-s -log")));
  EXPECT_EQ(WideText(), FindLogArgument(SplitArguments(L"-logfile x.txt /log y.txt")));
}

TEST(SfxCommandTailTest, SilentAsSetupReadsIt) {
  EXPECT_TRUE(HasSilentArgument(SplitArguments(L"-s")));
  EXPECT_TRUE(HasSilentArgument(SplitArguments(L"-instdir x -S")));
  EXPECT_FALSE(HasSilentArgument(SplitArguments(L"-instdir -s2 /s")));
  EXPECT_FALSE(HasSilentArgument(SplitArguments(L"-instdir \"x -s\"")));
  EXPECT_FALSE(HasSilentArgument(SplitArguments(L"")));
  // "-quiet" is silent for setup too, and the package shows nothing.
  EXPECT_TRUE(HasSilentArgument(SplitArguments(L"-log \"C:\\a b\\l.txt\" -QUIET")));
  EXPECT_FALSE(HasSilentArgument(SplitArguments(L"-quiet2 -q -quie")));
}

}  // namespace
