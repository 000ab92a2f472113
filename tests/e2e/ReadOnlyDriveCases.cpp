// Installations into a folder that cannot be written: R:\Apps on a read-only
// drive that tests/e2e/read-only-drive.sh maps into the test prefix, as an
// administrator's "-instdir" may name one. Setup finds out with a probe file
// before its first change: a silent run ends with status 5 and leaves the
// machine as it was (no uninstall entry, no "Path" for a detection rule to
// find, no shortcuts); the wizard's folder page says so and stays.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/InstanceListAccess.h"
#include "tests/e2e/WizardFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProductKeys.h"

namespace {

constexpr char kDestination[] = "R:\\Apps";
constexpr DWORD kRunTimeoutMs = 60000;
constexpr DWORD kExitFolderNotWritable = 5;

class ReadOnlyDriveTest : public WizardFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WizardFixture::SetUp());
    const DWORD attributes = GetFileAttributesA(kDestination);
    ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << "no drive R: (tests/e2e/read-only-drive.sh maps it for these tests)";
    // The drive refuses for real: a test that could write there shows nothing.
    ASSERT_FALSE(WriteFileBytes(std::string(kDestination) + "\\probe.txt", "x")) << "drive R: can be written";
    m_strInstallDir = kDestination;
  }

  void ExpectMachineAsItWas() const {
    EXPECT_TRUE(TakeSnapshot(std::string(kDestination)).empty());
    EXPECT_FALSE(AnyProductKeyLeft(kInstalledKeys));
    EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "Path"));
    EXPECT_FALSE(PathExists(CString(m_shellFolders->CommonPrograms().c_str()) + "\\Tessaly 6"));
    EXPECT_FALSE(PathExists(CString(m_shellFolders->CommonDesktop().c_str()) + "\\Tessaly 6.lnk"));
    EXPECT_FALSE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6"));
  }
};

TEST_F(ReadOnlyDriveTest, SilentRunEndsBeforeAnyChangeWithItsStatus) {
  ASSERT_TRUE(m_setup.Make(SetupFolderContents()));
  const CString logPath = m_records.GetPathOf("setup.log");
  ASSERT_TRUE(m_setup.Start(m_process, "-s -instdir \"" + CString(kDestination) + "\" -log \"" + logPath + "\""))
      << "error " << m_process.GetStartError();
  ASSERT_TRUE(m_process.WaitForExit(kRunTimeoutMs)) << "setup did not end";
  EXPECT_EQ(kExitFolderNotWritable, m_process.GetExitCode());
  ExpectMachineAsItWas();

  const std::string log = ReadFileBytes(logPath);
  const size_t failed = log.find(std::string("FAILED: write a probe file in \"") + kDestination + "\": error ");
  const size_t refused = log.find("The install folder cannot be written: nothing is installed");
  EXPECT_NE(std::string::npos, failed) << log;
  EXPECT_NE(std::string::npos, refused) << log;
  EXPECT_LT(failed, refused) << log;
  EXPECT_EQ(std::string::npos, log.find("Installing: ")) << "the install run started\n" << log;
  EXPECT_NE(std::string::npos, log.find("==== Exit status 5: the install folder cannot be written; nothing was changed"))
      << log;
}

// A running copy of the application is a user's work: a silent run that is
// refused anyway must not have ended it first.
TEST_F(ReadOnlyDriveTest, RunningCopySurvivesARefusedSilentRun) {
  ASSERT_TRUE(m_setup.Make(SetupFolderContents()));
  CInstanceListAccess list;
  CTestProcess copy;
  ASSERT_TRUE(copy.Start(GetStandInPath("6.20.1.0"), "", m_records.GetPath())) << "error " << copy.GetStartError();
  ASSERT_TRUE(WaitUntilListed(list, copy.GetId(), kRunTimeoutMs)) << "the running copy did not join the list";
  const CString logPath = m_records.GetPathOf("setup.log");
  ASSERT_TRUE(m_setup.Start(m_process, "-s -instdir \"" + CString(kDestination) + "\" -log \"" + logPath + "\""))
      << "error " << m_process.GetStartError();
  ASSERT_TRUE(m_process.WaitForExit(kRunTimeoutMs)) << "setup did not end";
  EXPECT_EQ(kExitFolderNotWritable, m_process.GetExitCode());
  EXPECT_TRUE(copy.IsRunning()) << "the running copy was ended\n" << ReadFileBytes(logPath);
  EXPECT_EQ(std::string::npos, ReadFileBytes(logPath).find("Running copies found")) << "the copies were looked for";
  ExpectMachineAsItWas();
  copy.Terminate();
}

TEST_F(ReadOnlyDriveTest, WizardFolderPageSaysSoAndStays) {
  ASSERT_NO_FATAL_FAILURE(StartWizard(SetupFolderContents(), "-instdir \"" + CString(kDestination) + "\""));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_EQ(CString(kDestination), m_wizard.GetPageControl(kFolderLabel).m_strText);

  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  const std::string text = std::string("Setup cannot write to the folder ") + kDestination +
                           ", so Tessaly 6 cannot be installed there.\n\nPlease select a different folder.";
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(text.c_str(), "message-41"));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
  EXPECT_FALSE(m_wizard.IsMessageBoxOpen());
  ExpectMachineAsItWas();

  ASSERT_NO_FATAL_FAILURE(AnswerCancelQuestion(kCancelButton, IDYES));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
  ExpectMachineAsItWas();
}

}  // namespace
