// The end of the wizard: the installation on the ready page and what it
// says about itself, the "Run Tessaly" box at Finish, the web page opened
// afterwards, and the exit status of each outcome.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "framework/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstanceListAccess.h"
#include "tests/e2e/ProcessList.h"
#include "tests/support/ScreenPicture.h"
#include "tests/e2e/WizardFixture.h"

namespace {

const char kIncompleteText[] =
    "Some files of Tessaly 6 could not be installed. Please close all programs and run this setup again.";
const char kRestartText[] =
    "Tessaly 6 has been installed. Please restart Windows to finish replacing files that were in use.";

class WizardFinishTest : public WizardFixture {
 protected:
  // Through every page with the default answers, then the installation.
  void InstallWithDefaults(const SetupFolderContents& contents, const CString& arguments = "") {
    ASSERT_NO_FATAL_FAILURE(StartWizard(contents, arguments));
    ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Ready));
    ASSERT_NO_FATAL_FAILURE(Install());
  }
};

// The image of a running process, or empty.
CString GetImagePath(DWORD processId) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  char path[MAX_PATH] = "";
  if (!process || GetModuleFileNameExA(process.Get(), nullptr, path, sizeof path) == 0) return CString();
  return path;
}

void EndProcess(DWORD processId) {
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  if (!process) return;
  TerminateProcess(process.Get(), 0);
  WaitForSingleObject(process.Get(), kStepTimeoutMs);
}

// The ids in the instance list, or none when nobody has it open.
std::vector<std::uint32_t> ListedInstances() {
  CInstanceListAccess list;
  return list.Open() ? list.GetIds() : std::vector<std::uint32_t>();
}

// ---------------------------------------------------------------------------
// Finish: only the "Run Tessaly" box decides whether the application starts,
// whatever the command line said.

struct RunAfterCase {
  const char* m_pszTestName;
  bool m_bTick;
  const char* m_pszArguments;
};
std::ostream& operator<<(std::ostream& out, const RunAfterCase& c) { return out << c.m_pszTestName; }

class RunAfterTest : public WizardFinishTest, public testing::WithParamInterface<RunAfterCase> {};

TEST_P(RunAfterTest, TheBoxDecidesWhetherTheApplicationStarts) {
  ASSERT_NO_FATAL_FAILURE(InstallWithDefaults(SetupFolderContents(), GetParam().m_pszArguments));
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kRunAfterCheck)) << "the box starts ticked";
  ASSERT_TRUE(m_wizard.SetPageCheck(kRunAfterCheck, GetParam().m_bTick, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  const CString application = InstallDir() + "\\TslyCap6.exe";
  std::vector<std::uint32_t> started;
  const auto findStarted = [&] {
    started.clear();
    for (std::uint32_t id : ListedInstances())
      if (GetImagePath(id).CompareNoCase(application) == 0) started.push_back(id);
    return !started.empty();
  };
  if (GetParam().m_bTick) {
    EXPECT_TRUE(WaitUntil(kStepTimeoutMs, findStarted)) << "the installed application did not start";
    EXPECT_EQ(1u, started.size());
  } else {
    // Setup has ended: an application that it started is running by now,
    // though maybe not listed yet.
    for (const RunningProcess& process : ListProcesses())
      if (GetImagePath(process.m_nId).CompareNoCase(application) == 0) started.push_back(process.m_nId);
    EXPECT_TRUE(started.empty()) << "the application started";
  }
  for (std::uint32_t id : started) EndProcess(id);
}

INSTANTIATE_TEST_SUITE_P(Wizard, RunAfterTest,
                         testing::Values(RunAfterCase{"Ticked", true, ""},
                                         RunAfterCase{"NotTicked", false, ""},
                                         RunAfterCase{"NotTickedDespiteOption", false, "-runafter"}),
                         [](const testing::TestParamInfo<RunAfterCase>& info) {
                           return std::string(info.param.m_pszTestName);
                         });

// ---------------------------------------------------------------------------
// The page opened after a first installation: "InstScript.asp" with the
// query of the web shortcut's first "URL=http://" line, else "installed.asp".

struct HomePageCase {
  const char* m_pszTestName;
  std::optional<std::string> m_homePage;
  const char* m_pszOpened;
};
std::ostream& operator<<(std::ostream& out, const HomePageCase& c) { return out << c.m_pszTestName; }

class ClosingPageTest : public WizardFinishTest, public testing::WithParamInterface<HomePageCase> {};

TEST_P(ClosingPageTest, OpensThePageOnceAfterFinish) {
  SetupFolderContents contents;
  contents.m_homePage = GetParam().m_homePage;
  ASSERT_NO_FATAL_FAILURE(InstallWithDefaults(contents));
  EXPECT_TRUE(m_pages->GetPages().empty()) << "a page opened before Finish";
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));
  ASSERT_TRUE(m_pages->WaitForPages(1, kStepTimeoutMs)) << "no page was opened";
  ASSERT_TRUE(m_pages->WaitUntilSettled(kStepTimeoutMs)) << "a page recorder did not end";
  EXPECT_EQ((std::vector<CString>{GetParam().m_pszOpened}), m_pages->GetPages());
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, ClosingPageTest,
    testing::Values(
        HomePageCase{"NoWebShortcut", std::nullopt, kInstalledPage},
        HomePageCase{"Query", std::string("[InternetShortcut]\r\nURL=http://www.corvantis.com/tspro/home.asp?id=42&src=cd\r\n"),
                     "http://www.corvantis.com/tspro/InstScript.asp?id=42&src=cd"},
        HomePageCase{"NoQueryOnTheFirstUrlLine",
                     std::string("[InternetShortcut]\r\nURL=http://www.corvantis.com/\r\nURL=http://x/?late=1\r\n"),
                     kInstalledPage},
        HomePageCase{"HttpsDoesNotCount", std::string("[InternetShortcut]\r\nURL=https://www.corvantis.com/?id=1\r\n"),
                     kInstalledPage}),
    [](const testing::TestParamInfo<HomePageCase>& info) { return std::string(info.param.m_pszTestName); });

// ---------------------------------------------------------------------------
// What the ready page says after the installation, and the exit status.

TEST_F(WizardFinishTest, MissingPayloadFileIsReportedEndsWith1603AndIsTakenBack) {
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Copy: TslyCap6Man.chm");  // not in the setup folder
  ASSERT_NO_FATAL_FAILURE(InstallWithDefaults(contents));
  EXPECT_EQ(InstalledLook(), ReadLook());
  EXPECT_EQ(kIncompleteText, m_wizard.GetPageControl(kReadyLabel).m_strText.Str());
  EXPECT_EQ(kPressFinishText, m_wizard.GetPageControl(kReadyHintLabel).m_strText.Str());
  SavePicture("wizard-installed-incomplete");
  ASSERT_NO_FATAL_FAILURE(Finish(kExitInstallFailed));
  // A first installation that could not place every file takes itself back.
  EXPECT_FALSE(PathExists(InstallDir())) << "the files that could be placed were taken back";
}

TEST_F(WizardFinishTest, FileInUseAsksForARestartAndEndsWith3010) {
  CScratchFolder target;
  ASSERT_TRUE(target.IsValid());
  ASSERT_TRUE(WriteFileBytes(target.GetPathOf("readme.txt"), "old read me"));
  {
    // Held open without sharing, as a running program would hold it.
    UniqueFile inUse(CreateFileA(target.GetPathOf("readme.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(inUse.IsValid());
    m_strInstallDir = target.GetPath();
    ASSERT_NO_FATAL_FAILURE(InstallWithDefaults(SetupFolderContents(), "-instdir \"" + target.GetPath() + "\""));
    EXPECT_EQ(InstalledLook(), ReadLook());
    EXPECT_EQ(kRestartText, m_wizard.GetPageControl(kReadyLabel).m_strText.Str());
    SavePicture("wizard-installed-restart");
    ASSERT_NO_FATAL_FAILURE(Finish(kExitRestartNeeded));
  }
  EXPECT_EQ("old read me", ReadFileBytes(target.GetPathOf("readme.txt")));
  EXPECT_TRUE(PathExists(target.GetPathOf("TslyCap6.exe")));
}

TEST_F(WizardFinishTest, InstallingShowsTheWaitTextWithEveryButtonDisabled) {
  SetupFolderContents contents;
  contents.m_payloadList.push_back("File Copy: large.bin");
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents));
  // A large file keeps the installation busy long enough to be seen.
  ASSERT_TRUE(WriteLargeFile(m_setup.PathOf("large.bin"), 300ull << 20));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Ready));
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return m_wizard.GetPageControl(kInstallingLabel).m_bVisible; }))
      << "the wait text did not show";
  {
    // Held still while it copies, so that every look below is of one moment
    // of the installation; the texts and states are read without a message.
    const CProcessPause pause(m_process.GetId());
    ASSERT_TRUE(pause.IsHeld()) << "setup's threads could not be held";
    ASSERT_TRUE(m_wizard.GetPageControl(kInstallingLabel).m_bVisible) << "the installation ended before it was held";
    const FrameLook installing{kSetupTitle, true, false, "&Next >", false, "Cancel", false, true};
    EXPECT_EQ(installing, ReadLook());
    EXPECT_EQ(kInstallingText, m_wizard.GetPageControl(kInstallingLabel).m_strText.Str());
    EXPECT_FALSE(m_wizard.GetPageControl(kReadyLabel).m_bVisible);
    EXPECT_FALSE(m_wizard.GetPageControl(kReadyHintLabel).m_bVisible);
    EXPECT_FALSE(m_wizard.GetPageControl(kRunAfterCheck).m_bVisible);
    EXPECT_TRUE(SaveWindowPicture(m_wizard.GetFrame(), "wizard-installing"));
    EXPECT_FALSE(m_wizard.GetFrameControl(kNextButton).m_bEnabled) << "the installation ended before the picture";
  }

  ASSERT_TRUE(WaitUntil(kInstallTimeoutMs, [&] { return m_wizard.GetFrameControl(kNextButton).m_bEnabled; }));
  ASSERT_TRUE(m_wizard.WaitUntilIdle());
  EXPECT_EQ(InstalledLook(), ReadLook());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));
  EXPECT_EQ(300ull << 20, [&] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(InstallDir() + "\\large.bin", GetFileExInfoStandard, &data);
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }());
}

}  // namespace
