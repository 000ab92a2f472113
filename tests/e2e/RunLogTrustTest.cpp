// The run log of an elevated run, with someone else at the log's name before
// the run: a link to a file of their choosing (an existing one, or a name
// that does not exist yet), a second hard link, a linked folder on the way.
// Each time setup writes nothing through it, makes nothing where it leads,
// and runs on without a log, as with a log that cannot be opened. Wine's
// processes are all elevated: these runs take the real token's answer.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "framework/Handles.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UnixLink.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"

namespace {

constexpr DWORD kEndTimeoutMs = 60000;
constexpr DWORD kShowTimeoutMs = 30000;
const char kVictimBytes[] = "a file of another program\r\n";

// A setup folder with setup.exe alone: a damaged one, which a quiet run
// ends at once with status 1 after its header is written.
class RunLogTrustTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    ASSERT_TRUE(m_folder.CopyIn(GetBuiltSetupPath(), "setup\\setup.exe"));
    m_folder.MakeSubfolder("logs");
    m_folder.MakeSubfolder("system");
    m_strVictim = m_folder.PathOf("system\\victim.dll");
    ASSERT_TRUE(WriteFileBytes(m_strVictim, kVictimBytes));
  }

  DWORD RunQuietly(const std::string& logPath) {
    CTestProcess setup;
    EXPECT_TRUE(setup.Start(m_folder.GetPathOf("setup\\setup.exe"), CString("-quiet -log \"") + logPath.c_str() + "\"",
                            m_folder.GetPathOf("setup")))
        << "error " << setup.GetStartError();
    EXPECT_TRUE(setup.WaitForExit(kEndTimeoutMs));
    return setup.GetExitCode();
  }

  CScratchFolder m_folder{"tsl-runlog"};
  std::string m_strVictim;
};

struct PlantedCase {
  const char* m_pszTestName;
  // Plants what the attacker puts in place; the log's path comes back.
  std::function<std::string(const CScratchFolder& folder, const std::string& victim)> m_plant;
  // What must not exist after the run (empty: nothing).
  const char* m_pszNotMade;
};

std::ostream& operator<<(std::ostream& out, const PlantedCase& c) { return out << c.m_pszTestName; }

class PlantedLogTest : public RunLogTrustTest, public testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedLogTest, NothingIsWrittenOrMadeThroughItAndTheRunGoesOn) {
  const std::string logPath = GetParam().m_plant(m_folder, m_strVictim);
  ASSERT_FALSE(logPath.empty()) << "could not plant in " << unix_link_detail::UnixPathOf(m_folder.Path());
  EXPECT_EQ(1u, RunQuietly(logPath)) << "the run did not go on as without a log";
  EXPECT_EQ(kVictimBytes, ReadFileBytes(m_strVictim)) << "written through what lay at the log's name";
  if (*GetParam().m_pszNotMade != '\0') {
    EXPECT_FALSE(PathExists(m_folder.PathOf(GetParam().m_pszNotMade))) << "made where the link led";
  }
}

INSTANTIATE_TEST_SUITE_P(
    RunLogTrust, PlantedLogTest,
    testing::Values(
        PlantedCase{"LinkToAnExistingFile",
                    [](const CScratchFolder& folder, const std::string& victim) {
                      const std::string log = folder.PathOf("logs\\run.log");
                      return MakeUnixLink(victim, log) ? log : std::string();
                    },
                    ""},
        PlantedCase{"LinkToAMissingName",
                    [](const CScratchFolder& folder, const std::string&) {
                      const std::string log = folder.PathOf("logs\\run.log");
                      return MakeUnixLink(folder.PathOf("system\\made.dll"), log) ? log : std::string();
                    },
                    "system\\made.dll"},
        PlantedCase{"SecondHardLink",
                    [](const CScratchFolder& folder, const std::string& victim) {
                      const std::string log = folder.PathOf("logs\\run.log");
                      return CreateHardLinkA(log.c_str(), victim.c_str(), nullptr) ? log : std::string();
                    },
                    ""},
        // A mount point in the log's folder leads the name elsewhere, as a
        // linked folder does here.
        PlantedCase{"LinkedFolderOnTheWay",
                    [](const CScratchFolder& folder, const std::string&) {
                      const std::string linked = folder.PathOf("logs\\linked");
                      return MakeUnixLink(folder.PathOf("system"), linked) ? linked + "\\made.dll" : std::string();
                    },
                    "system\\made.dll"}),
    [](const testing::TestParamInfo<PlantedCase>& info) { return info.param.m_pszTestName; });

// A plain file at the name is the log: appended to, its header saying how
// it was opened and what Windows answered for the redirection trust policy.
TEST_F(RunLogTrustTest, APlainLogIsAppendedToWithItsHeader) {
  const std::string logPath = m_folder.PathOf("logs\\run.log");
  ASSERT_TRUE(WriteFileBytes(logPath, "an earlier run\r\n"));
  EXPECT_EQ(1u, RunQuietly(logPath));
  const std::string log = ReadFileBytes(logPath);
  EXPECT_EQ(0u, log.find("an earlier run\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find(" setup: Elevated: yes\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find(" setup: Redirection trust policy: ")) << log;
  EXPECT_NE(std::string::npos, log.find(" setup: Run log: opened by its name\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find(" setup: ==== Exit status 1: ")) << log;
}

// While the run holds its log, other programs may read it but not write
// it: the file is shared for reading alone.
TEST_F(RunLogTrustTest, OthersMayReadTheLogButNotWriteItWhileTheRunHoldsIt) {
  const std::string logPath = m_folder.PathOf("logs\\run.log");
  CTestProcess setup;
  ASSERT_TRUE(setup.Start(m_folder.GetPathOf("setup\\setup.exe"), CString("-log \"") + logPath.c_str() + "\"",
                          m_folder.GetPathOf("setup")));
  // The damaged-setup message waits for an answer; the log is open by then.
  ASSERT_NE(nullptr, WaitForMessageBox(setup, kShowTimeoutMs)) << "no message";
  const UniqueFile reader(CreateFileA(logPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader.IsValid()) << "error " << GetLastError();
  const UniqueFile writer(CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  const DWORD error = GetLastError();
  EXPECT_FALSE(writer.IsValid()) << "another program could write the run's log";
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), error);
  setup.Terminate();
}

}  // namespace
