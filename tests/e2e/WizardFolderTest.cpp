// The folder page's Browse: the shell's folder browser opened over the
// page, a folder typed into its box as a person would, and the destination
// that the page then shows and installs into.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "tests/e2e/EnvironmentValue.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/support/ScreenPicture.h"
#include "tests/e2e/WizardFixture.h"

namespace {

class WizardFolderTest : public WizardFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WizardFixture::SetUp());
    ASSERT_TRUE(m_choices.IsValid());
  }

  // Opens the browser from the folder page.
  HWND OpenBrowser() {
    EXPECT_TRUE(m_wizard.ClickPageButton(kBrowseButton));
    HWND browser = m_wizard.WaitForFolderBrowser(kStepTimeoutMs);
    EXPECT_NE(nullptr, browser) << "no folder browser";
    return browser;
  }

  CScratchFolder m_choices;
};

const char kOldVersionFolder[] =
    "Tessaly ver. 6 can not be installed into the same folder where the old version 4 or 5 is installed. Please "
    "select a different folder.";

// A folder chosen in the browser, with the files it holds, and the
// destination that the page makes of it.
struct BrowseCase {
  const char* m_pszTestName;
  std::vector<const char*> m_files;
  const char* m_pszDestination;  // "<chosen>" stands for the chosen folder; null: refused with string 14
};
std::ostream& operator<<(std::ostream& out, const BrowseCase& c) { return out << c.m_pszTestName; }

class BrowseTest : public WizardFolderTest, public testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseTest, ChosenFolderGivesTheDestination) {
  const CString chosen = m_choices.GetPathOf("Apps");
  ASSERT_TRUE(MakeFolders(chosen));
  for (const char* file : GetParam().m_files) ASSERT_TRUE(WriteFileBytes(chosen + "\\" + file, file));
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  const CString note = m_wizard.GetPageControl(kFolderNote).m_strText;

  HWND browser = OpenBrowser();
  ASSERT_NE(nullptr, browser);
  ASSERT_TRUE(ChooseFolder(browser, chosen, kStepTimeoutMs)) << "the browser did not take " << chosen.Str();
  if (GetParam().m_pszDestination == nullptr) {
    ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(kOldVersionFolder));
    ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs));
    EXPECT_EQ(InstallDir(), m_wizard.GetPageControl(kFolderLabel).m_strText) << "the destination changed";
  } else {
    CString destination = GetParam().m_pszDestination;
    destination.Replace("<chosen>", chosen);
    ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return m_wizard.GetPageControl(kFolderLabel).m_strText == destination; }))
        << "shown: " << m_wizard.GetPageControl(kFolderLabel).m_strText.Str() << "; expected " << destination.Str();
    EXPECT_FALSE(m_wizard.IsMessageBoxOpen());
  }
  // On a first installation the note never changes.
  EXPECT_EQ(note, m_wizard.GetPageControl(kFolderNote).m_strText);
  // The chosen folder stays as it was, an empty one too.
  EXPECT_TRUE(PathExists(chosen));
  EXPECT_FALSE(PathExists(InstallDir())) << "the default folder made for the browser stayed";
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, BrowseTest,
    testing::Values(BrowseCase{"OtherFiles", {"notes.txt"}, "<chosen>\\Tessaly 6"},
                    BrowseCase{"CopyOfThisVersion", {"TslyCap6.exe", "readme.txt"}, "<chosen>"},
                    BrowseCase{"EmptyFolder", {}, "<chosen>"},
                    BrowseCase{"Version5", {"TslyCap5.exe"}, nullptr},
                    BrowseCase{"Version4", {"TslyCap.exe"}, nullptr},
                    BrowseCase{"Version5BesideThisVersion", {"TslyCap5.exe", "TslyCap6.exe"}, nullptr}),
    [](const testing::TestParamInfo<BrowseCase>& info) { return std::string(info.param.m_pszTestName); });

TEST_F(WizardFolderTest, CancelledBrowserChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  HWND browser = OpenBrowser();
  ASSERT_NE(nullptr, browser);
  ASSERT_TRUE(CancelFolderBrowser(browser, kStepTimeoutMs));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs));
  EXPECT_EQ(InstallDir(), m_wizard.GetPageControl(kFolderLabel).m_strText);
  EXPECT_FALSE(PathExists(InstallDir())) << "a folder that did not exist before Browse exists after it";
}

// What CoInitializeEx answers on the wizard's thread inside setup, asked by
// the apartment probe hooked into that thread; empty when no answer came.
std::string AskApartmentOfThread(DWORD threadId, const CString& answerPath) {
  UniqueModule probe(LoadLibraryA(GetApartmentProbePath()));
  if (!probe) return "no probe";
  const auto hookProc = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(probe.Get(), "ProbeApartment")));
  if (hookProc == nullptr) return "no probe";
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, hookProc, probe.Get(), threadId);
  if (hook == nullptr) return "no hook";
  std::string answer;
  WaitUntil(kStepTimeoutMs, [&] {
    PostThreadMessageA(threadId, WM_NULL, 0, 0);
    if (GetFileAttributesA(answerPath) != INVALID_FILE_ATTRIBUTES) answer = ReadFileBytes(answerPath);
    return answer.size() == 8;
  });
  UnhookWindowsHookEx(hook);
  return answer;
}

// The folder browser needs the wizard's thread in a single-threaded
// apartment that the program entered before the call. Asked on the folder
// page, before Browse: CoInitializeEx answers S_FALSE (already in one).
TEST_F(WizardFolderTest, WizardThreadIsInTheProgramsOwnApartmentBeforeBrowse) {
  const CString answerPath = m_choices.GetPathOf("apartment.txt");
  const CEnvironmentValue probeAnswer("TSL_APARTMENT_PROBE", answerPath);
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  const DWORD wizardThread = GetWindowThreadProcessId(m_wizard.GetFrame(), nullptr);
  EXPECT_EQ("00000001", AskApartmentOfThread(wizardThread, answerPath))
      << "S_FALSE expected; S_OK (00000000) means the program had not entered an apartment";
  HWND browser = OpenBrowser();
  ASSERT_NE(nullptr, browser);
  ASSERT_TRUE(CancelFolderBrowser(browser, kStepTimeoutMs));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs));
}

// An empty destination that was there before ("-instdir" names it) is
// not Browse's to take away: after Cancel nothing has changed.
TEST_F(WizardFolderTest, BrowseThenCancelLeavesAnEarlierEmptyDestination) {
  const CString destination = m_choices.GetPathOf("Empty destination");
  ASSERT_TRUE(MakeFolders(destination));
  ASSERT_NO_FATAL_FAILURE(StartWizard(SetupFolderContents(), "-instdir \"" + destination + "\""));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_EQ(destination, m_wizard.GetPageControl(kFolderLabel).m_strText);
  HWND browser = OpenBrowser();
  ASSERT_NE(nullptr, browser);
  ASSERT_TRUE(CancelFolderBrowser(browser, kStepTimeoutMs));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs));
  EXPECT_TRUE(PathExists(destination)) << "Browse removed a folder it had not made";
  ASSERT_NO_FATAL_FAILURE(AnswerCancelQuestion(kCancelButton, IDYES));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
  EXPECT_TRUE(PathExists(destination)) << "nothing was to change";
}

TEST_F(WizardFolderTest, InstallsIntoTheBrowsedFolder) {
  const CString chosen = m_choices.GetPathOf("Programs");
  ASSERT_TRUE(MakeFolders(chosen));
  ASSERT_TRUE(WriteFileBytes(chosen + "\\other.txt", "other"));
  m_cleanup->AddInstallFolder(chosen + "\\Tessaly 6");
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  HWND browser = OpenBrowser();
  ASSERT_NE(nullptr, browser);
  ASSERT_TRUE(m_wizard.WaitUntilIdle()) << "setup did not answer";
  RedrawWindow(browser, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveWindowPicture(browser, "wizard-browse"));
  ASSERT_TRUE(ChooseFolder(browser, chosen, kStepTimeoutMs));
  const CString destination = chosen + "\\Tessaly 6";
  ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return m_wizard.GetPageControl(kFolderLabel).m_strText == destination; }));
  // Back and forth: the page opens on the stored destination.
  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Agreement));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Folder));
  EXPECT_EQ(destination, m_wizard.GetPageControl(kFolderLabel).m_strText);
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Ready));
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  EXPECT_TRUE(PathExists(destination + "\\TslyCap6.exe"));
  EXPECT_TRUE(PathExists(destination + "\\TslUnInst.log"));
  EXPECT_EQ("other", ReadFileBytes(chosen + "\\other.txt"));
  EXPECT_EQ(destination, ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_FALSE(PathExists(InstallDir())) << "the default folder was used";
}

}  // namespace
