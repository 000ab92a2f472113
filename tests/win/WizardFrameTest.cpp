/*
 * Runs the whole setup wizard through CWizardRun and checks its frame: caption, buttons, focus,
 * picture, page order and the question asked on cancelling. The tests click the frame's buttons
 * and compare the page then visible, by kind and by window handle, with what the step should
 * bring. The pages run welcome, agreement, folder, group, ready, and moving either way replaces
 * the page window with a new one. Values pass from page to page through m_settings, which some
 * tests read after the wizard has ended. Each test finishes by answering Yes to the cancel
 * question, so no run goes past the ready page.
 */
#include "wizard/SetupDlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"

using namespace wizard_test;

namespace {

// The wizard of a first installation, with an agreement in the setup folder.
class WizardFrameTest : public WizardTestBase {
 protected:
  void SetUp() override {
    WizardTestBase::SetUp();
    // The agreement page is expected right after the welcome page and has to show this very text.
    ASSERT_TRUE(m_tree.MakeFile("setup\\agreement.txt", "The terms."));
    ASSERT_TRUE(m_tree.MakeFolders("cwd"));
    m_cwd = std::make_unique<CCurrentDirectory>(m_tree.PathOf("cwd"));
  }
  // Runs before the fixture's members are destroyed, so m_cwd is released while m_tree and its
  // "cwd" folder still exist.
  void TearDown() override { m_cwd.reset(); }

  // Both paths end in "Startup", the name that the group page has to refuse in the test of refused
  // names.
  CStartupFolders m_startup{"C:\\Users\\Test\\Start Menu\\Programs\\Startup", "C:\\All\\Startup"};

  // Moves on with Next until the page of that kind shows.
  static void NextUntil(CWizardRun& wizard, const std::string& kind) {
    // Four clicks lead from the first page to the last, so five are enough, and the limit ends the
    // loop if a page refuses to move. Nothing is clicked when the page already shows.
    for (int i = 0; i < 5 && wizard.PageKind() != kind; ++i) wizard.Click(IDOK);
    ASSERT_EQ(kind, wizard.PageKind());
  }

  // Cancels with the question answered Yes; the wizard's result.
  static INT_PTR CancelWizard(CWizardRun& wizard) {
    const HWND box = wizard.ClickExpectingBox(IDCANCEL);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value;
    // the check for null below then guards Answer.
    EXPECT_NE(nullptr, box);
    if (box != nullptr) wizard.Answer(box, IDYES);
    return wizard.WaitForResult();
  }

  static void ExpectBesideThePicture(const CWizardRun& wizard) {
    const RECT picture = RectInParent(wizard.Item(IDC_PICTURE));
    const RECT page = RectInParent(wizard.VisiblePage());
    // The page starts 4 pixels right of the picture at the same height: a picture ending at x =
    // 110 puts the page at 114.
    EXPECT_EQ(picture.right + 4, page.left);
    EXPECT_EQ(picture.top, page.top);
    EXPECT_TRUE(wizard.IsShown(IDC_PICTURE));
  }

  std::unique_ptr<CCurrentDirectory> m_cwd;
};

TEST_F(WizardFrameTest, OpensOnTheWelcomePageWithBackHiddenAndNextFocused) {
  CWizardRun wizard(m_settings);
  EXPECT_EQ("Tessaly Setup", wizard.Caption());
  EXPECT_EQ("welcome", wizard.PageKind());
  EXPECT_EQ(1, wizard.PageCount());
  // Back is hidden here, not just disabled, as no page comes before this one.
  EXPECT_FALSE(wizard.IsShown(IDC_BACK));
  EXPECT_EQ("&Next >", wizard.ItemText(IDOK));
  EXPECT_TRUE(wizard.IsEnabled(IDOK));
  EXPECT_EQ(wizard.Item(IDOK), wizard.Focus());
  EXPECT_EQ("Cancel", wizard.ItemText(IDCANCEL));
  ExpectBesideThePicture(wizard);
  EXPECT_EQ(IDCANCEL, CancelWizard(wizard));
}

TEST_F(WizardFrameTest, AgreementPageTurnsTheButtonsIntoYesAndNoAndBackRestoresThem) {
  CWizardRun wizard(m_settings);
  // Kept to show later that Back builds a new welcome page instead of showing this one again.
  const HWND firstWelcome = wizard.VisiblePage();
  wizard.Click(IDOK);

  ASSERT_EQ("agreement", wizard.PageKind());
  EXPECT_EQ(StringOf(IDS_ACCEPT_AGREEMENT), wizard.Caption());
  EXPECT_TRUE(wizard.IsShown(IDC_BACK));
  EXPECT_EQ("< &Back", wizard.ItemText(IDC_BACK));
  EXPECT_EQ("Yes", wizard.ItemText(IDOK));
  EXPECT_EQ("No", wizard.ItemText(IDCANCEL));
  // Without the picture the page moves to the frame's corner, 4 pixels from the left and top,
  // where the other pages stand beside the picture.
  EXPECT_FALSE(wizard.IsShown(IDC_PICTURE));
  const RECT page = RectInParent(wizard.VisiblePage());
  EXPECT_EQ(4, page.left);
  EXPECT_EQ(4, page.top);
  EXPECT_EQ(wizard.Item(IDOK), wizard.Focus());
  EXPECT_EQ("The terms.", WindowTextOf(GetDlgItem(wizard.VisiblePage(), IDC_AGREEMENT_TEXT)));
  EXPECT_EQ(1, wizard.PageCount());

  wizard.Click(IDC_BACK);
  ASSERT_EQ("welcome", wizard.PageKind());
  EXPECT_NE(firstWelcome, wizard.VisiblePage()) << "a new welcome page";
  EXPECT_EQ(1, wizard.PageCount());
  // The agreement page changed the caption and both button texts, so going back must restore all
  // three as well as the picture.
  EXPECT_EQ("Tessaly Setup", wizard.Caption());
  EXPECT_EQ("&Next >", wizard.ItemText(IDOK));
  EXPECT_EQ("Cancel", wizard.ItemText(IDCANCEL));
  EXPECT_FALSE(wizard.IsShown(IDC_BACK));
  ExpectBesideThePicture(wizard);
  EXPECT_EQ(IDCANCEL, CancelWizard(wizard));
}

TEST_F(WizardFrameTest, PagesComeInTheirOrderEachANewOneBesideThePicture) {
  CWizardRun wizard(m_settings);
  struct Step {
    int button;
    const char* kind;
  };
  // Starts from the welcome page, goes forward to the end, then turns round on several pages, so
  // that folder, group and agreement are reached from both sides.
  const Step steps[] = {
      {IDOK, "agreement"}, {IDOK, "folder"},      {IDOK, "group"},   {IDOK, "ready"},
      {IDC_BACK, "group"}, {IDC_BACK, "folder"},  {IDOK, "group"},   {IDC_BACK, "folder"},
      {IDC_BACK, "agreement"}, {IDOK, "folder"}, {IDC_BACK, "agreement"}, {IDC_BACK, "welcome"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button == IDOK ? "Next to " : "Back to ") + step.kind);
    // Read before the click, since the page left is destroyed by the move.
    const HWND before = wizard.VisiblePage();
    wizard.Click(step.button);
    ASSERT_EQ(step.kind, wizard.PageKind());
    EXPECT_NE(before, wizard.VisiblePage());
    EXPECT_EQ(1, wizard.PageCount()) << "the page left is gone";
    // The agreement page has its own caption, button texts and position, so the common checks
    // below do not hold for it.
    if (std::string(step.kind) == "agreement") continue;
    EXPECT_EQ("Tessaly Setup", wizard.Caption());
    EXPECT_EQ("&Next >", wizard.ItemText(IDOK));
    EXPECT_EQ("Cancel", wizard.ItemText(IDCANCEL));
    EXPECT_EQ(std::string(step.kind) != "welcome", wizard.IsShown(IDC_BACK));
    EXPECT_EQ(wizard.Item(IDOK), wizard.Focus());
    ExpectBesideThePicture(wizard);
  }
  EXPECT_EQ(IDCANCEL, CancelWizard(wizard));
}

TEST_F(WizardFrameTest, CancelAsksOnEveryPageAndNoLeavesThePageAsItWas) {
  CWizardRun wizard(m_settings);
  // Listed in page order because NextUntil can only move forward; from the second kind on, each
  // takes one click.
  for (const char* kind : {"welcome", "agreement", "folder", "group", "ready"}) {
    SCOPED_TRACE(kind);
    NextUntil(wizard, kind);
    const HWND page = wizard.VisiblePage();
    // The texts are remembered rather than written out, because the agreement page shows others
    // than the rest.
    const std::string caption = wizard.Caption();
    const std::string next = wizard.ItemText(IDOK);
    const std::string cancel = wizard.ItemText(IDCANCEL);

    const HWND box = wizard.ClickExpectingBox(IDCANCEL);
    ASSERT_NE(nullptr, box);
    const BoxView view = ReadBox(box);
    EXPECT_EQ("Tessaly Setup", view.title);
    EXPECT_EQ(StringOf(IDS_CANCEL_QUESTION), view.text);
    // The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ((std::vector<int>{IDYES, IDNO}), view.buttons);
    // No is the default, so pressing Enter at the question keeps the wizard running.
    EXPECT_EQ(IDNO, view.defaultButton);
    // Handles can be compared because LoadIcon gives the same shared handle for a system icon
    // every time.
    EXPECT_EQ(LoadIconA(nullptr, IDI_QUESTION), view.icon);
    wizard.Answer(box, IDNO);

    EXPECT_FALSE(wizard.IsDone());
    EXPECT_EQ(page, wizard.VisiblePage());
    EXPECT_EQ(caption, wizard.Caption());
    EXPECT_EQ(next, wizard.ItemText(IDOK));
    EXPECT_EQ(cancel, wizard.ItemText(IDCANCEL));
  }
  EXPECT_EQ(IDCANCEL, CancelWizard(wizard));
}

TEST_F(WizardFrameTest, CloseBoxAndEscapeAskTheCancelQuestionToo) {
  struct Way {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  // Escape reaches a dialog as the command IDCANCEL, so sending that command stands for the key.
  for (const Way way : {Way{"close box", WM_CLOSE, 0}, Way{"cancel command", WM_COMMAND, IDCANCEL}}) {
    SCOPED_TRACE(way.name);
    // A new wizard for each way, as the Yes at the end closes the one before.
    CWizardRun wizard(m_settings);
    HWND box = wizard.CommandExpectingBox(way.message, way.wParam);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(StringOf(IDS_CANCEL_QUESTION), ReadBox(box).text);
    wizard.Answer(box, IDNO);
    EXPECT_FALSE(wizard.IsDone());
    // The same message again after No: the question has to come back and not be used up by the
    // first answer.
    box = wizard.CommandExpectingBox(way.message, way.wParam);
    ASSERT_NE(nullptr, box);
    wizard.Answer(box, IDYES);
    EXPECT_EQ(IDCANCEL, wizard.WaitForResult());
  }
}

TEST_F(WizardFrameTest, CancelledWizardStoresNothingOfThePageShown) {
  // Opposite starting values, so that a wrongly stored click would show in either direction.
  m_settings.m_bAutoStart = 0;
  m_settings.m_bDesktopIcon = 1;
  CWizardRun wizard(m_settings);
  NextUntil(wizard, "folder");
  SendMessageA(GetDlgItem(wizard.VisiblePage(), IDC_ALL_USERS), BM_CLICK, 0, 0);
  wizard.Click(IDOK);  // the folder page stores its scope when left
  ASSERT_EQ("group", wizard.PageKind());
  const HWND page = wizard.VisiblePage();
  // These three changes stay in the controls of the group page, which is still showing when the
  // wizard is cancelled.
  SetWindowTextA(GetDlgItem(page, IDC_GROUP), "Changed Group");
  SendMessageA(GetDlgItem(page, IDC_AUTOSTART), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(page, IDC_DESKTOP_ICON), BM_CLICK, 0, 0);
  EXPECT_EQ(IDCANCEL, CancelWizard(wizard));

  // The scope survives the cancel because Next had already left the folder page; nothing undoes
  // what an earlier page stored.
  EXPECT_EQ(1, m_settings.m_bAllUsers);
  EXPECT_EQ("Tessaly 6", m_settings.m_strGroupName.Str());
  EXPECT_EQ(0, m_settings.m_bAutoStart);
  EXPECT_EQ(1, m_settings.m_bDesktopIcon);
  EXPECT_EQ(InstallDir(), m_settings.m_strInstallDir.Str());
}

TEST_F(WizardFrameTest, RefusedGroupNameHoldsTheWizardOnTheGroupPageForNextAndBack) {
  CWizardRun wizard(m_settings);
  NextUntil(wizard, "group");
  const HWND page = wizard.VisiblePage();
  const HWND edit = GetDlgItem(page, IDC_GROUP);
  struct Attempt {
    const char* name;
    int button;
    UINT message;
  };
  // Spaces at the ends do not count: " ab " has four characters but just two after trimming, which
  // is too short. "StartUp" and "startup " are both refused, so letter case does not matter
  // either. Back is held up just as Next is.
  const Attempt attempts[] = {
      {" ab ", IDOK, IDS_GROUP_TOO_SHORT},
      {" ab ", IDC_BACK, IDS_GROUP_TOO_SHORT},
      {"StartUp", IDOK, IDS_GROUP_IS_STARTUP},
      {"startup ", IDC_BACK, IDS_GROUP_IS_STARTUP},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(std::string(attempt.name) + (attempt.button == IDOK ? " with Next" : " with Back"));
    SetWindowTextA(edit, attempt.name);
    const HWND box = wizard.ClickExpectingBox(attempt.button);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(StringOf(attempt.message), ReadBox(box).text);
    wizard.Answer(box, IDOK);
    // The same window, not a new group page, so what was typed is still there to correct.
    EXPECT_EQ(page, wizard.VisiblePage());
    EXPECT_EQ(attempt.name, WindowTextOf(edit)) << "the text stays as typed";
    EXPECT_EQ("Tessaly 6", m_settings.m_strGroupName.Str());
  }

  // Accepted, the same buttons move on again.
  SetWindowTextA(edit, "  My Group ");
  wizard.Click(IDC_BACK);
  EXPECT_EQ("folder", wizard.PageKind());
  EXPECT_EQ("My Group", m_settings.m_strGroupName.Str());
  wizard.Click(IDOK);
  ASSERT_EQ("group", wizard.PageKind());
  // The group page is a new window by now, so its text can only have come from m_settings.
  EXPECT_EQ("My Group", WindowTextOf(GetDlgItem(wizard.VisiblePage(), IDC_GROUP)));
  wizard.Click(IDOK);
  EXPECT_EQ("ready", wizard.PageKind());
  EXPECT_EQ(IDCANCEL, CancelWizard(wizard));
}

}  // namespace
