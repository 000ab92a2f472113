/*
 * Runs dialogs modally and checks how they end, who owns them and when the application forgets its
 * main window. Most tests queue input from m_onInit, which DoModal's message loop handles in the
 * order posted; one clicks from a second thread instead. The handlers count their calls, so a test
 * can tell both which result DoModal returned and which handler produced it. A dialog's handle is
 * valid only while it is open, so window properties are read inside the hook.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "TestDialogs.h"
#include "TestWindows.h"
#include "framework/WinApp.h"

namespace {
// One way to end the dialog: act queues the input, and the rest is the expected DoModal result and
// how often each handler must have run.
struct EndingCase {
  const char* name;
  std::function<void(CFormDlg&)> act;
  INT_PTR result;
  int okCalls;
  int cancelCalls;
  int applyCalls;
};

// The keys are posted because the dialog's message loop turns Enter and Escape into commands; sent
// messages would bypass the loop and go straight to the control. The two top bits set on the
// key-up say that the key was down and is now being released.
void PostKey(HWND control, WPARAM key) {
  PostMessageA(control, WM_KEYDOWN, key, 0);
  PostMessageA(control, WM_KEYUP, key, 0xC0000000);
}
}  // namespace

TEST(DialogTest, EachWayOfEndingReachesItsHandlerAndResult) {
  // The accelerator case sends 1 in the high word and no control handle, as Windows does for
  // accelerators, while a button click carries BN_CLICKED, which is 0. Both must reach the same
  // handler.
  const EndingCase cases[] = {
      {"OK button", [](CFormDlg& d) { d.PostClick(IDOK); }, IDOK, 1, 0, 0},
      {"Cancel button", [](CFormDlg& d) { d.PostClick(IDCANCEL); }, IDCANCEL, 0, 1, 0},
      {"Enter key", [](CFormDlg& d) { PostKey(::GetDlgItem(d.m_hWnd, IDC_FIRST), VK_RETURN); }, IDOK, 1, 0, 0},
      {"Escape key", [](CFormDlg& d) { PostKey(::GetDlgItem(d.m_hWnd, IDC_FIRST), VK_ESCAPE); }, IDCANCEL, 0, 1, 0},
      {"close box", [](CFormDlg& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL, 0, 1, 0},
      {"mapped button", [](CFormDlg& d) { d.PostClick(IDC_APPLY); }, IDC_APPLY, 0, 0, 1},
      {"accelerator of the mapped command", [](CFormDlg& d) { d.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLY, 1), 0); },
       IDC_APPLY, 0, 0, 1},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFormDlg dialog;
    dialog.m_onInit = c.act;
    EXPECT_EQ(c.result, dialog.DoModal());
    EXPECT_EQ(c.okCalls, dialog.m_nOkCalls);
    EXPECT_EQ(c.cancelCalls, dialog.m_nCancelCalls);
    EXPECT_EQ(c.applyCalls, dialog.m_nApplyCalls);
    EXPECT_EQ(nullptr, dialog.m_hWnd);
  }
}

TEST(DialogTest, CancelThatKeepsTheDialogOpenIsAskedAgainNextTime) {
  CFormDlg dialog;
  // Two close messages are queued: the first is refused and the second ends the dialog, which
  // gives two calls.
  dialog.m_nCancelRefusals = 1;
  dialog.m_onInit = [](CFormDlg& d) {
    d.PostMessage(WM_CLOSE);
    d.PostMessage(WM_CLOSE);
  };
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(2, dialog.m_nCancelCalls);
}

TEST(DialogTest, NotificationsOtherThanClicksRunNoHandler) {
  CFormDlg dialog;
  dialog.m_onInit = [](CFormDlg& d) {
    const LPARAM apply = reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, IDC_APPLY));
    // Same control ID as a click but another notification code, so a lookup by ID alone would run
    // the handler. The Cancel posted last guarantees that these were handled before the counts are
    // checked.
    d.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_SETFOCUS), apply);
    d.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_KILLFOCUS), apply);
    d.PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, EN_CHANGE), apply);
    d.PostMessage(WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED), 0);  // nobody maps it
    d.PostClick(IDCANCEL);
  };
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(0, dialog.m_nApplyCalls);
  EXPECT_EQ(0, dialog.m_nOkCalls);
}

TEST(DialogTest, ButtonsClickedByAnotherThreadEndTheDialog) {
  struct Click {
    int button;
    INT_PTR result;
  };
  for (const Click click : {Click{IDOK, IDOK}, Click{IDC_APPLY, IDC_APPLY}, Click{IDCANCEL, IDCANCEL}}) {
    SCOPED_TRACE(click.button);
    // Created before the dialog opens, so that the dialog is new to it. A fresh watcher and dialog
    // per button keep the rounds apart.
    DialogWatcher watcher;
    HWND seen = nullptr;
    std::thread driver([&] {
      seen = watcher.WaitForNewDialog();
      if (seen != nullptr) ClickButton(seen, click.button);
    });
    CFormDlg dialog;
    EXPECT_EQ(click.result, dialog.DoModal());
    driver.join();
    EXPECT_NE(nullptr, seen);
  }
}

TEST(DialogTest, MissingTemplateFails) {
  CDialog missing(IDD_MISSING);
  EXPECT_EQ(-1, missing.DoModal());
  CDialog modeless(IDD_MISSING);
  EXPECT_FALSE(modeless.Create(IDD_MISSING));
  EXPECT_EQ(nullptr, modeless.m_hWnd);
}

TEST(DialogTest, ParentOwnsTheModalDialog) {
  CDialog host(IDD_HOST);
  ASSERT_TRUE(host.Create(IDD_HOST));
  // Starts as a non-null dummy, since null is the expected answer for the dialog without a parent
  // and must come from GetWindow.
  HWND ownerWithParent = reinterpret_cast<HWND>(1);
  HWND ownerWithout = reinterpret_cast<HWND>(1);
  CFormDlg child(&host);
  child.m_onInit = [&](CFormDlg& d) {
    ownerWithParent = GetWindow(d.m_hWnd, GW_OWNER);
    d.PostClick(IDCANCEL);
  };
  child.DoModal();
  CFormDlg alone;
  alone.m_onInit = [&](CFormDlg& d) {
    ownerWithout = GetWindow(d.m_hWnd, GW_OWNER);
    d.PostClick(IDCANCEL);
  };
  alone.DoModal();
  EXPECT_EQ(host.m_hWnd, ownerWithParent);
  EXPECT_EQ(nullptr, ownerWithout);
}

TEST(DialogTest, MainWindowIsForgottenWhenItCloses) {
  CWinApp app;
  CFormDlg dialog;
  // Set before the dialog has a window: the pointer must survive the opening and be cleared on
  // closing.
  app.m_pMainWnd = &dialog;
  CWnd* mainWhileOpen = nullptr;
  dialog.m_onInit = [&](CFormDlg& d) {
    mainWhileOpen = AfxGetApp()->m_pMainWnd;
    d.PostClick(IDCANCEL);
  };
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(&dialog, mainWhileOpen);
  EXPECT_EQ(nullptr, app.m_pMainWnd);
  // With no main window left, the message loop ends at once.
  EXPECT_EQ(0, app.Run());
}

TEST(DialogTest, MainWindowIsForgottenWhenItsObjectGoes) {
  CWinApp app;
  {
    // The inner scope destroys the host with its window still open and no DestroyWindow call,
    // while app lives on; its pointer must not be left dangling.
    CDialog host(IDD_HOST);
    ASSERT_TRUE(host.Create(IDD_HOST));
    app.m_pMainWnd = &host;
  }
  EXPECT_EQ(nullptr, app.m_pMainWnd);
}
