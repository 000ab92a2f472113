#include "tests/e2e/WizardFixture.h"

#include <algorithm>
#include <iterator>

#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/ScreenPicture.h"

std::ostream& operator<<(std::ostream& out, const FrameLook& look) {
  return out << "caption \"" << look.m_strCaption.Str() << "\", back " << (look.m_bBackShown ? "shown" : "hidden")
             << (look.m_bBackEnabled ? "/enabled" : "/disabled") << ", next \"" << look.m_strNext.Str() << "\""
             << (look.m_bNextEnabled ? "" : " disabled") << ", cancel \"" << look.m_strCancel.Str() << "\""
             << (look.m_bCancelEnabled ? "" : " disabled") << ", picture "
             << (look.m_bPictureShown ? "shown" : "hidden");
}

FrameLook WelcomeLook() { return {kSetupTitle, false, true, "&Next >", true, "Cancel", true, true}; }
FrameLook AgreementLook() { return {kAgreementCaption, true, true, "Yes", true, "No", true, false}; }
FrameLook MiddleLook() { return {kSetupTitle, true, true, "&Next >", true, "Cancel", true, true}; }
FrameLook InstalledLook() { return {kSetupTitle, true, false, "&Finish >", true, "Cancel", false, true}; }

void WizardFixture::SetUp() {
  ASSERT_TRUE(m_shellRoot.IsValid());
  for (const char* folder : {"user\\Programs", "user\\Desktop", "user\\Startup", "common\\Programs",
                             "common\\Desktop", "common\\Startup"})
    ASSERT_TRUE(MakeFolders(m_shellRoot.GetPathOf(folder))) << folder;
  m_shellFolders = std::make_unique<CTestShellFolders>(m_shellRoot.GetPath().Str());
  m_cleanup = std::make_unique<CInstallCleanup>();
  ASSERT_TRUE(m_cleanup->Clear()) << "an earlier installation could not be removed";
  m_strInstallDir = GetDefaultInstallDir();
  ASSERT_TRUE(m_records.IsValid());
  m_pages = std::make_unique<CPageRecorder>(m_records.GetPathOf("pages.txt"));
  ASSERT_TRUE(m_pages->IsActive()) << "web pages cannot be recorded";
}

void WizardFixture::TearDown() {
  m_process.Terminate();
  m_pages.reset();
  m_cleanup.reset();
  m_shellFolders.reset();
}

void WizardFixture::StartWizard(const SetupFolderContents& contents, const CString& arguments,
                                const CString& currentFolder) {
  ASSERT_TRUE(m_setup.Make(contents)) << "the setup folder could not be made";
  ASSERT_TRUE(m_setup.Start(m_process, arguments, currentFolder)) << "error " << m_process.GetStartError();
  ASSERT_TRUE(m_wizard.WaitForFrame(kWizardShowTimeoutMs)) << "no wizard appeared";
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Welcome, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
}

FrameLook WizardFixture::ReadLook() const {
  const ControlState back = m_wizard.GetFrameControl(kBackButton);
  const ControlState next = m_wizard.GetFrameControl(kNextButton);
  const ControlState cancel = m_wizard.GetFrameControl(kCancelButton);
  return {m_wizard.GetCaption(), back.m_bVisible,   back.m_bEnabled,   next.m_strText,
          next.m_bEnabled,       cancel.m_strText, cancel.m_bEnabled, m_wizard.GetFrameControl(kSidePicture).m_bVisible};
}

void WizardFixture::Press(int button, WizardPage expected) {
  ASSERT_TRUE(m_wizard.ClickFrameButton(button));
  ASSERT_TRUE(m_wizard.WaitForPage(expected, kStepTimeoutMs))
      << "expected the " << expected << " page, shown: " << m_wizard.GetPage()
      << (m_wizard.IsMessageBoxOpen() ? " with a message box" : "");
}

void WizardFixture::GoForwardTo(WizardPage page) {
  const WizardPage order[] = {WizardPage::Welcome, WizardPage::Agreement, WizardPage::Folder, WizardPage::Group,
                              WizardPage::Ready};
  const WizardPage* current = std::find(std::begin(order), std::end(order), m_wizard.GetPage());
  ASSERT_NE(std::end(order), current) << "no page is shown";
  for (const WizardPage* next = current + 1; next != std::end(order) && m_wizard.GetPage() != page; ++next)
    ASSERT_NO_FATAL_FAILURE(Press(kNextButton, *next));
  ASSERT_EQ(page, m_wizard.GetPage());
}

void WizardFixture::Install() {
  ASSERT_EQ(WizardPage::Ready, m_wizard.GetPage());
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_TRUE(WaitUntil(kInstallTimeoutMs, [&] {
    const ControlState next = m_wizard.GetFrameControl(kNextButton);
    return next.m_bEnabled && next.m_strText == "&Finish >";
  })) << "Finish did not come; next: "
      << m_wizard.GetFrameControl(kNextButton);
  // The page gets its closing texts after Finish is enabled.
  ASSERT_TRUE(m_wizard.WaitUntilIdle());
}

void WizardFixture::Finish(DWORD exitStatus) {
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(exitStatus));
}

void WizardFixture::AnswerCancelQuestion(int button, int answer) {
  ASSERT_TRUE(m_wizard.ClickFrameButton(button));
  HWND box = m_wizard.WaitForMessageBox(kStepTimeoutMs);
  ASSERT_NE(nullptr, box) << "no cancel question";
  const MessageBoxContent content = ReadMessageBox(box, kBoxPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ(kSetupTitle, content.m_strTitle.Str());
  EXPECT_EQ(kCancelQuestion, content.m_strText.Str());
  EXPECT_EQ((std::vector<int>{IDYES, IDNO}), content.GetButtonIds());
  EXPECT_EQ(BoxIcon::Question, content.m_icon);
  EXPECT_EQ(IDNO, content.m_nDefaultId);
  ASSERT_TRUE(PressButton(box, answer, kStepTimeoutMs)) << "the question stayed";
}

void WizardFixture::ExpectMessageAndConfirm(const char* text, const char* pictureName) {
  HWND box = m_wizard.WaitForMessageBox(kStepTimeoutMs);
  ASSERT_NE(nullptr, box) << "no message came; expected: " << text;
  const MessageBoxContent content = ReadMessageBox(box, kBoxPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ(kSetupTitle, content.m_strTitle.Str());
  EXPECT_EQ(text, content.m_strText.Str());
  EXPECT_EQ((std::vector<int>{IDOK}), content.GetButtonIds());
  if (pictureName != nullptr) {
    EXPECT_TRUE(SaveWindowPicture(box, pictureName)) << pictureName;
  }
  ASSERT_TRUE(PressButton(box, IDOK, kStepTimeoutMs)) << "the message stayed";
}

void WizardFixture::SavePicture(const char* name) const {
  // The page's pending painting done before the screen is read: setup is
  // idle, so the paint that is sent to it is answered.
  ASSERT_TRUE(m_wizard.WaitUntilIdle()) << "setup did not answer";
  RedrawWindow(m_wizard.GetFrame(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveWindowPicture(m_wizard.GetFrame(), name)) << name;
}

void WizardFixture::ExpectEndedWith(DWORD exitStatus) {
  ASSERT_TRUE(m_process.WaitForExit(kStepTimeoutMs)) << "setup did not end";
  EXPECT_EQ(exitStatus, m_process.GetExitCode());
}

void WizardFixture::ExpectNothingInstalled() const {
  EXPECT_FALSE(PathExists(m_strInstallDir)) << m_strInstallDir.Str();
  EXPECT_FALSE(AnyProductKeyLeft(kMachineVendorKey));
  EXPECT_FALSE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6"));
  EXPECT_FALSE(PathExists(CString(UserDesktop().c_str()) + "\\Tessaly 6.lnk"));
}
