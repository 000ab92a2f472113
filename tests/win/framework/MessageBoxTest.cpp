#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TestResource.h"
#include "TestWindows.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"

namespace {
// Shows a box through show() while a second thread reads it and presses button.
struct Shown {
  int result = 0;
  bool found = false;
  MessageBoxView box;
};

template <class ShowBox>
Shown ShowAndPress(ShowBox show, int button) {
  DialogWatcher watcher;
  Shown shown;
  std::thread driver([&] {
    const HWND box = watcher.WaitForNewDialog();
    if (box == nullptr) return;
    shown.found = true;
    shown.box = ReadMessageBox(box);
    ClickButton(box, button);
  });
  shown.result = show();
  driver.join();
  return shown;
}

bool ShowsText(const MessageBoxView& box, const std::string& text) {
  return std::find(box.texts.begin(), box.texts.end(), text) != box.texts.end();
}
}  // namespace

TEST(MessageBoxTest, TitleDefaultIconAndAnswer) {
  struct Case {
    const char* name;
    UINT type;
    const char* icon;  // null: no icon
    int press;
  };
  const Case cases[] = {
      {"OK", MB_OK, IDI_EXCLAMATION, IDOK},
      {"Yes/No", MB_YESNO, IDI_QUESTION, IDNO},
      {"Yes/No, No default", MB_YESNO | MB_DEFBUTTON2, IDI_QUESTION, IDYES},
      {"Yes/No/Cancel", MB_YESNOCANCEL, IDI_QUESTION, IDCANCEL},
      {"OK/Cancel", MB_OKCANCEL, nullptr, IDCANCEL},
      {"OK with its own icon", MB_OK | MB_ICONINFORMATION, IDI_ASTERISK, IDOK},
      {"Yes/No with its own icon", MB_YESNO | MB_ICONHAND, IDI_HAND, IDYES},
      {"Yes/No with the warning icon", MB_YESNO | MB_ICONEXCLAMATION, IDI_EXCLAMATION, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown shown = ShowAndPress([&] { return AfxMessageBox("Something to say", c.type); }, c.press);
    ASSERT_TRUE(shown.found);
    EXPECT_EQ(c.press, shown.result);
    EXPECT_EQ("Framework Test Title", shown.box.title);
    EXPECT_TRUE(ShowsText(shown.box, "Something to say"));
    const HICON expected = c.icon != nullptr ? LoadIconA(nullptr, c.icon) : nullptr;
    EXPECT_EQ(expected, shown.box.icon);
  }
}

TEST(MessageBoxTest, TextFromTheStringTable) {
  const Shown shown = ShowAndPress([] { return AfxMessageBox(IDS_HELLO, MB_YESNO); }, IDYES);
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(IDYES, shown.result);
  EXPECT_EQ("Framework Test Title", shown.box.title);
  EXPECT_TRUE(ShowsText(shown.box, "Hello from the string table"));
  EXPECT_EQ(LoadIconA(nullptr, IDI_QUESTION), shown.box.icon);
}

TEST(MessageBoxTest, OwnedByTheMainWindow) {
  CWinApp app;
  CDialog main(IDD_HOST);
  ASSERT_TRUE(main.Create(IDD_HOST));
  main.ShowWindow(SW_SHOW);
  app.m_pMainWnd = &main;
  // Another window active: the main window owns the box all the same.
  CDialog other(IDD_HOST);
  ASSERT_TRUE(other.Create(IDD_HOST));
  other.ShowWindow(SW_SHOW);
  SetActiveWindow(other.m_hWnd);

  const Shown shown = ShowAndPress([] { return AfxMessageBox("owned", MB_OK); }, IDOK);
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(main.m_hWnd, shown.box.owner);
}

TEST(MessageBoxTest, WithoutMainWindowOwnedByTheActiveWindow) {
  CWinApp app;
  CDialog active(IDD_HOST);
  ASSERT_TRUE(active.Create(IDD_HOST));
  active.ShowWindow(SW_SHOW);
  SetActiveWindow(active.m_hWnd);
  ASSERT_EQ(active.m_hWnd, GetActiveWindow());

  const Shown shown = ShowAndPress([] { return AfxMessageBox("owned by the active window", MB_OK); }, IDOK);
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(active.m_hWnd, shown.box.owner);
}

TEST(MessageBoxTest, WithoutAnyWindowOwnedByNone) {
  // No application object at all, and no window of this thread.
  ASSERT_EQ(nullptr, AfxGetApp());
  ASSERT_EQ(nullptr, GetActiveWindow());
  const Shown shown = ShowAndPress([] { return AfxMessageBox("alone", MB_OK); }, IDOK);
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(nullptr, shown.box.owner);
  EXPECT_EQ(IDOK, shown.result);
}
