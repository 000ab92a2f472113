// Moving through the wizard: Back from every page, Cancel on every page
// answered No and Yes, and what the frame looks like at each position.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/FileBytes.h"
#include "tests/e2e/WizardFixture.h"

namespace {

class WizardNavigationTest : public WizardFixture {};

TEST_F(WizardNavigationTest, BackFromEachPageAndForwardAgainKeepsTheStoredChoices) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Group));
  ASSERT_TRUE(m_wizard.SetPageText(kGroupEdit, "  My Tools "));
  ASSERT_TRUE(m_wizard.SetPageCheck(kDesktopIconCheck, false, kStepTimeoutMs));
  ASSERT_TRUE(m_wizard.SetPageCheck(kAutoStartCheck, true, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));

  // Back, page by page, down to the welcome page.
  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Group));
  EXPECT_EQ(MiddleLook(), ReadLook());
  EXPECT_EQ("My Tools", m_wizard.GetPageControl(kGroupEdit).m_strText.Str()) << "stored trimmed";
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kDesktopIconCheck));
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kAutoStartCheck));
  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Folder));
  EXPECT_EQ(MiddleLook(), ReadLook());
  ASSERT_TRUE(m_wizard.SetPageCheck(kAllUsersRadio, true, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Agreement));
  EXPECT_EQ(AgreementLook(), ReadLook());
  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Welcome));
  EXPECT_EQ(WelcomeLook(), ReadLook());
  EXPECT_EQ(kNextButton, m_wizard.GetFocusId());

  // Forward again: each page is made anew from the stored choices.
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Agreement));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Folder));
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kAllUsersRadio));
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kCurrentUserRadio));
  ASSERT_TRUE(m_wizard.SetPageCheck(kCurrentUserRadio, true, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Group));
  EXPECT_EQ("My Tools", m_wizard.GetPageControl(kGroupEdit).m_strText.Str());
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  const CString group = CString(UserPrograms().c_str()) + "\\My Tools";
  EXPECT_TRUE(PathExists(group + "\\Tessaly 6.lnk"));
  EXPECT_FALSE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6")) << "the default group was made";
  EXPECT_FALSE(PathExists(CString(UserDesktop().c_str()) + "\\Tessaly 6.lnk")) << "desktop icon was turned off";
  EXPECT_TRUE(PathExists(CString(UserStartup().c_str()) + "\\Tessaly 6.lnk")) << "auto-start was turned on";
}

// Cancel on each page; on the agreement page its button reads "No".
struct CancelCase {
  WizardPage m_page;
};
std::ostream& operator<<(std::ostream& out, const CancelCase& c) { return out << c.m_page; }
std::string CancelName(const testing::TestParamInfo<CancelCase>& info) { return DescribeWizardPage(info.param.m_page); }

class WizardCancelTest : public WizardFixture, public testing::WithParamInterface<CancelCase> {};

TEST_P(WizardCancelTest, NoStaysOnThePageAndYesEndsWithNothingInstalled) {
  const CString logPath = m_records.GetPathOf("setup.log");
  ASSERT_NO_FATAL_FAILURE(StartWizard(SetupFolderContents(), "-log \"" + logPath + "\""));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(GetParam().m_page));
  const FrameLook look = ReadLook();

  ASSERT_NO_FATAL_FAILURE(AnswerCancelQuestion(kCancelButton, IDNO));
  ASSERT_TRUE(m_wizard.WaitForPage(GetParam().m_page, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
  EXPECT_EQ(look, ReadLook());
  EXPECT_TRUE(m_process.IsRunning());

  ASSERT_NO_FATAL_FAILURE(AnswerCancelQuestion(kCancelButton, IDYES));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
  ExpectNothingInstalled();
  ASSERT_TRUE(m_pages->WaitUntilSettled(kStepTimeoutMs)) << "a page recorder did not end";
  EXPECT_TRUE(m_pages->GetPages().empty()) << "a web page was opened";

  // The question inside the wizard goes to the log each time, with its answer.
  const std::string log = ReadFileBytes(logPath);
  const std::string shown = std::string("Message box shown: \"") + kCancelQuestion + "\"";
  const size_t first = log.find(shown);
  ASSERT_NE(std::string::npos, first) << log;
  const size_t no = log.find("Message box answered: No", first);
  const size_t second = log.find(shown, first + 1);
  EXPECT_NE(std::string::npos, no) << log;
  EXPECT_NE(std::string::npos, second) << log;
  EXPECT_LT(no, second) << log;
  EXPECT_NE(std::string::npos, log.find("Message box answered: Yes", second)) << log;
  EXPECT_NE(std::string::npos, log.find("==== Exit status 1602: stopped by the user")) << log;
}

INSTANTIATE_TEST_SUITE_P(Wizard, WizardCancelTest,
                         testing::Values(CancelCase{WizardPage::Welcome}, CancelCase{WizardPage::Agreement},
                                         CancelCase{WizardPage::Folder}, CancelCase{WizardPage::Group},
                                         CancelCase{WizardPage::Ready}),
                         CancelName);

TEST_F(WizardNavigationTest, EscapeAsksTheCancelQuestionToo) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(m_wizard.GetFrame(), nullptr), &info));
  ASSERT_NE(nullptr, info.hwndFocus);
  // The key as the keyboard delivers it, to the window with the focus.
  ASSERT_TRUE(PostMessageA(info.hwndFocus, WM_KEYDOWN, VK_ESCAPE, 0x00010001));
  ASSERT_TRUE(PostMessageA(info.hwndFocus, WM_KEYUP, VK_ESCAPE, 0xC0010001));
  HWND box = m_wizard.WaitForMessageBox(kStepTimeoutMs);
  ASSERT_NE(nullptr, box) << "no cancel question";
  EXPECT_EQ(kCancelQuestion, ReadMessageBox(box, kBoxPaintTimeoutMs).m_strText.Str());
  ASSERT_TRUE(PressButton(box, IDYES, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
}

}  // namespace
