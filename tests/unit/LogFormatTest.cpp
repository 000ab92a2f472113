#include "core/LogFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/tslpack/ReturnCodes.h"

namespace {

const LogTime kTime = {2026, 3, 7, 9, 5, 2, 41};

}  // namespace

TEST(LogFormatTest, LineCarriesMillisecondsRoleAndText) {
  struct Case {
    LogRole role;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {LogRole::kSetup, "Placed: C:\\A\\b.dll", "2026-03-07 09:05:02.041 setup: Placed: C:\\A\\b.dll\r\n"},
      {LogRole::kUninstaller, "x", "2026-03-07 09:05:02.041 uninstaller: x\r\n"},
      {LogRole::kRemovalStage, "x", "2026-03-07 09:05:02.041 removal stage: x\r\n"},
      {LogRole::kPackage, "x", "2026-03-07 09:05:02.041 package: x\r\n"},
      // One event stays one line: breaks become visible, control bytes go.
      {LogRole::kSetup, "a\nb\r\nc\rd\te\x01", "2026-03-07 09:05:02.041 setup: a\\nb\\nc\\nd e?\r\n"},
      {LogRole::kSetup, "", "2026-03-07 09:05:02.041 setup: \r\n"},
      {LogRole::kSetup, "100% done", "2026-03-07 09:05:02.041 setup: 100% done\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.expected), FormatLogLine(kTime, c.role, c.text).Str()) << c.text;
}

TEST(LogFormatTest, PathsKeepTheirCodePageBytes) {
  // Shift JIS: the trail byte 0x5C of "\x95\x5C" must not be taken apart,
  // nor any byte of the code page changed on its way to the file.
  const char path[] = "C:\\\x95\x5C\\\xE0\xA0.dll";
  EXPECT_EQ(std::string("2026-03-07 09:05:02.041 setup: ") + path + "\r\n",
            FormatLogLine(kTime, LogRole::kSetup, path).Str());
}

TEST(LogFormatTest, FailureNamesStepSubjectCodeAndText) {
  EXPECT_EQ(std::string("FAILED: place file \"C:\\P\\a.dll\": error 32 (The process cannot access the file.)"),
            FormatFailure("place file", "C:\\P\\a.dll", 32, "The process cannot access the file.").Str());
  EXPECT_EQ(std::string("FAILED: delete key \"HKLM\\X\": error 5"), FormatFailure("delete key", "HKLM\\X", 5, "").Str());
  EXPECT_EQ(std::string("FAILED: make shortcut \"\": error 2147500037"),
            FormatFailure("make shortcut", nullptr, 0x80004005ul, nullptr).Str());
}

TEST(LogFormatTest, EveryDocumentedStatusHasItsMeaning) {
  struct Case {
    int status;
    const char* meaning;
  };
  const Case cases[] = {
      {0, "completed"},
      {1, "the setup folder is damaged; nothing was installed"},
      {740, "an installation for all users needs administrator rights; nothing was installed"},
      {1602, "stopped by the user; nothing was changed"},
      {5, "the install folder cannot be written; nothing was changed"},
      {1113, "setup's folder has a name that the system code page cannot spell; nothing was installed"},
      {1603, "failed"},
      {1618, "a running copy of Tessaly 6 was left open (-noclose); nothing was changed, try again later"},
      {3010, "completed; the next restart of Windows finishes it"},
      {42, "unknown status"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.meaning), DescribeExitStatus(c.status)) << c.status;
}

// The deploy tool's list is the README's table (tests/package/deploy.sh holds
// the two together): no status that setup, the uninstaller or the package
// ends with reads "unknown" in the log.
TEST(LogFormatTest, EveryStatusTheDeployToolListsHasAMeaningInTheLog) {
  ASSERT_FALSE(ListReturnCodes().empty());
  for (const ReturnCode& code : ListReturnCodes())
    EXPECT_NE(std::string("unknown status"), DescribeExitStatus(code.m_nStatus)) << code.m_nStatus;
}
