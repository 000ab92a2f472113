// The portable plan of the payload list: what each record asks, on either
// answer of IsWow64, before the Windows step touches a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/PayloadPlan.h"

namespace {

struct PlanCase {
  const char* line;
  PayloadAction action;
  PayloadSkip skipOn64, skipOn32;
  const char* source;
  const char* installed;
  bool ifLibraryAbsent;
};

constexpr PayloadAction kNone = PayloadAction::kNone, kMatching = PayloadAction::kCopyMatching,
                        kRenamed = PayloadAction::kCopyRenamed, kMakeDir = PayloadAction::kMakeDir;
constexpr PayloadSkip kDone = PayloadSkip::kNone, kNoRecord = PayloadSkip::kNotARecord,
                      kPassed = PayloadSkip::kNotDuringTransfer, kOnly64 = PayloadSkip::kNot64BitWindows,
                      kOutside = PayloadSkip::kLeadsOutside;

const PlanCase kCases[] = {
    {"File Copy: readme.txt", kMatching, kDone, kDone, "readme.txt", "readme.txt", false},
    {"File Copy: Samples\\*.png", kMatching, kDone, kDone, "Samples\\*.png", "Samples\\*.png", false},
    {"File Copy: setup.exe > TslUnInst.exe", kRenamed, kDone, kDone, "setup.exe", "TslUnInst.exe", false},
    {"File Copy: a.txt   >   Docs\\b.txt", kRenamed, kDone, kDone, "a.txt", "Docs\\b.txt", false},
    {"File Copy x64: x64\\TslHook.dll", kMatching, kDone, kOnly64, "x64\\TslHook.dll", "x64\\TslHook.dll", false},
    {"File Copy x64: hook64.dll > TslHook.dll", kRenamed, kDone, kOnly64, "hook64.dll", "TslHook.dll", false},
    {"File Copy ind: msvcr71.dll", kMatching, kDone, kDone, "msvcr71.dll", "msvcr71.dll", true},
    {"File Copy ind: rt.dll > msvcr71.dll", kRenamed, kDone, kDone, "rt.dll", "msvcr71.dll", true},
    {"Make Dir: Samples", kMakeDir, kDone, kDone, "", "Samples", false},
    {"Make Dir: Samples\\Dark", kMakeDir, kDone, kDone, "", "Samples\\Dark", false},
    // Names that lead out are refused on either side of a copy.
    {"File Copy: ..\\secret.txt", kMatching, kOutside, kOutside, "..\\secret.txt", "..\\secret.txt", false},
    {"File Copy: a.txt > ..\\a.txt", kRenamed, kOutside, kOutside, "a.txt", "..\\a.txt", false},
    {"File Copy: C:\\Windows\\x.dll > x.dll", kRenamed, kOutside, kOutside, "C:\\Windows\\x.dll", "x.dll", false},
    {"File Copy x64: a.dll > \\a.dll", kRenamed, kOutside, kOnly64, "a.dll", "\\a.dll", false},
    {"File Copy ind: x.dll > ... \\x.dll", kRenamed, kOutside, kOutside, "x.dll", "... \\x.dll", true},
    {"File Copy: a.txt:stream", kMatching, kOutside, kOutside, "a.txt:stream", "a.txt:stream", false},
    {"Make Dir: ..", kMakeDir, kOutside, kOutside, "", "..", false},
    {"Make Dir: C:\\Temp", kMakeDir, kOutside, kOutside, "", "C:\\Temp", false},
    // Records the transfer passes over, and lines that are no records.
    {"File Del: old.dll", kNone, kPassed, kPassed, "", "", false},
    {"File Overwrite: TslyCap6.ini", kNone, kPassed, kPassed, "", "", false},
    {"Made Dir: C:\\Group", kNone, kPassed, kPassed, "", "", false},
    {"Shell Link: C:\\Group\\Tessaly.lnk", kNone, kPassed, kPassed, "", "", false},
    {"file copy: readme.txt", kNone, kNoRecord, kNoRecord, "", "", false},
    {" File Copy: readme.txt", kNone, kNoRecord, kNoRecord, "", "", false},
    {"File Copy:readme.txt", kNone, kNoRecord, kNoRecord, "", "", false},
    {"", kNone, kNoRecord, kNoRecord, "", "", false},
};

TEST(PayloadPlanTest, EachRecordBecomesItsStepOnEitherWindows) {
  for (const PlanCase& c : kCases) {
    for (const bool on64 : {true, false}) {
      SCOPED_TRACE(std::string(c.line) + (on64 ? " (64-bit)" : " (32-bit)"));
      const PayloadStep step = PlanPayloadRecord(7, c.line, on64);
      EXPECT_EQ(step.m_nLine, 7);
      EXPECT_EQ(step.m_eAction, c.action);
      EXPECT_EQ(step.m_eSkip, on64 ? c.skipOn64 : c.skipOn32);
      EXPECT_EQ(step.m_bIfLibraryAbsent, c.ifLibraryAbsent);
      EXPECT_EQ(step.m_strRecord, c.line);
      if (c.action == kMatching || c.action == kRenamed) {
        EXPECT_EQ(step.m_strSource, c.source);
      }
      if (c.action != kNone) {
        EXPECT_EQ(step.m_strInstalled, c.installed);
      }
    }
  }
}

// The wildcard copy hands the installer its argument untouched, blanks before
// a name included, as the search has always been given it.
TEST(PayloadPlanTest, AMatchingCopyKeepsItsArgumentAsWritten) {
  const PayloadStep step = PlanPayloadRecord(1, "File Copy:  *.txt", true);
  EXPECT_EQ(step.m_eAction, kMatching);
  EXPECT_EQ(step.m_strArgument, " *.txt");
}

// Steps come in list order, one per line the reader gives: a line longer
// than its 511 bytes comes as two, the rest as a line of its own.
TEST(PayloadPlanTest, TheListIsPlannedInOrderAsTheReaderReadsIt) {
  const std::string longName(520, 'a');
  const std::string bytes = "Make Dir: Early\r\nFile Copy: *.txt\r\nFile Copy x64: x.dll\r\nFile Copy: " + longName +
                            "\r\nMake Dir: Late\r\n";
  for (const bool on64 : {true, false}) {
    CLogReader reader(bytes.data(), bytes.size());
    const std::vector<PayloadStep> plan = PlanPayload(reader, on64);
    ASSERT_EQ(plan.size(), 6u);
    EXPECT_EQ(plan[0].m_eAction, kMakeDir);
    EXPECT_EQ(plan[0].m_strInstalled, "Early");
    EXPECT_EQ(plan[1].m_eAction, kMatching);
    EXPECT_EQ(plan[2].m_eSkip, on64 ? kDone : kOnly64);
    EXPECT_EQ(plan[3].m_strArgument.GetLength() + static_cast<int>(std::strlen("File Copy: ")), 511);
    EXPECT_EQ(plan[4].m_eSkip, kNoRecord);  // the cut-off rest of the long line
    EXPECT_EQ(plan[4].m_strRecord, std::string(longName.size() + 11 - 511, 'a').c_str());
    EXPECT_EQ(plan[5].m_strInstalled, "Late");
    for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i].m_nLine, static_cast<int>(i) + 1);
  }
}

}  // namespace
