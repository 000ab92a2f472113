/*
 * Opens a test page as a child of a visible host dialog and follows its window through placing,
 * refusing to close, deletion and the closing of its parent. The tests compare the C++ objects
 * with the raw window handles, because either can go first: deleting the page destroys its window,
 * and destroying the parent's window leaves the page object alive with null handles. Handles are
 * copied before a window closes, since the wrapper's own m_hWnd is cleared by then.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "TestDialogs.h"

namespace {
// A top-level window that holds pages, as the wizard frame does.
class ChildPageTest : public ::testing::Test {
 protected:
  // The host has to be shown because IsWindowVisible is true only if the parents are visible too;
  // under a hidden host a shown page would still count as hidden.
  void SetUp() override {
    ASSERT_TRUE(m_host.Create(IDD_HOST));
    m_host.ShowWindow(SW_SHOW);
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. The caller gets the
  // page even if Create failed.
  std::unique_ptr<CTestPage> OpenPage() {
    auto page = std::make_unique<CTestPage>();
    EXPECT_TRUE(page->Create(IDD_PAGE, &m_host));
    return page;
  }

  CDialog m_host{IDD_HOST};
};
}  // namespace

TEST_F(ChildPageTest, PageOpensHiddenAsChildOfItsParent) {
  auto page = OpenPage();
  ASSERT_NE(nullptr, page->m_hWnd);
  EXPECT_EQ(m_host.m_hWnd, GetParent(page->m_hWnd));
  EXPECT_FALSE(IsWindowVisible(page->m_hWnd));
  EXPECT_EQ(GetDlgItem(page->m_hWnd, IDC_PAGE_TEXT), page->m_wndText.m_hWnd);  // bound by OnInitDialog
  EXPECT_FALSE(page->Create(IDD_PAGE, &m_host));  // already open
}

TEST_F(ChildPageTest, PagePlacedBesideThePictureAtTheTop) {
  auto page = OpenPage();
  RECT before;
  page->GetWindowRect(&before);
  RECT picture;
  m_host.GetDlgItem(IDC_HOST_PICTURE)->GetWindowRect(&picture);
  // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its parent's
  // client coordinates. The zero width and height passed below are ignored thanks to SWP_NOSIZE.
  m_host.ScreenToClient(&picture);
  ASSERT_TRUE(page->SetWindowPos(&CWnd::wndTop, picture.right + 4, picture.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW));

  RECT placed;
  page->GetWindowRect(&placed);
  POINT topLeft = {placed.left, placed.top};
  m_host.ScreenToClient(&topLeft);
  EXPECT_EQ(picture.right + 4, topLeft.x);
  EXPECT_EQ(picture.top, topLeft.y);
  EXPECT_EQ(before.right - before.left, placed.right - placed.left);
  EXPECT_EQ(before.bottom - before.top, placed.bottom - placed.top);
  EXPECT_TRUE(IsWindowVisible(page->m_hWnd));
  EXPECT_EQ(page->m_hWnd, GetWindow(m_host.m_hWnd, GW_CHILD));  // first in the z-order
}

TEST_F(ChildPageTest, PageThatRefusesToCloseStaysUntilItAccepts) {
  auto page = OpenPage();
  // One refusal: the first DestroyWindow fails and stores nothing, the second stores the text and
  // closes the window.
  page->m_nRefusals = 1;
  const HWND window = page->m_hWnd;
  SetDlgItemTextA(window, IDC_PAGE_TEXT, "typed on the page");

  EXPECT_FALSE(page->DestroyWindow());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(window, page->m_hWnd);
  EXPECT_TRUE(page->m_strStored.IsEmpty());

  EXPECT_TRUE(page->DestroyWindow());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(nullptr, page->m_hWnd);
  EXPECT_EQ(nullptr, page->m_wndText.m_hWnd);
  EXPECT_EQ("typed on the page", page->m_strStored.Str());
  EXPECT_TRUE(IsWindow(m_host.m_hWnd));
}

TEST_F(ChildPageTest, PageDeletedWhileOpenTakesItsWindowAlong) {
  auto page = OpenPage();
  const HWND window = page->m_hWnd;
  page.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindow(m_host.m_hWnd));
}

TEST_F(ChildPageTest, ParentClosingClosesThePageAndLetsGoOfItsHandles) {
  auto page = OpenPage();
  // Fetched while the page is open, to check later that this wrapper outlives its window and loses
  // its handle.
  CWnd* item = page->GetDlgItem(IDC_PAGE_BUTTON);
  ASSERT_NE(nullptr, item);
  const HWND window = page->m_hWnd;
  EXPECT_TRUE(m_host.DestroyWindow());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(nullptr, m_host.m_hWnd);
  EXPECT_EQ(nullptr, page->m_hWnd);
  EXPECT_EQ(nullptr, page->m_wndText.m_hWnd);
  EXPECT_EQ(nullptr, item->m_hWnd);  // still a valid object, without a handle
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(window));
  page.reset();  // deleting it afterwards touches no window
}

TEST_F(ChildPageTest, ButtonOnThePageRunsThePagesHandler) {
  auto page = OpenPage();
  page->ShowWindow(SW_SHOW);
  // SendMessage returns only after the click is handled, so the count can be checked at once.
  SendMessageA(GetDlgItem(page->m_hWnd, IDC_PAGE_BUTTON), BM_CLICK, 0, 0);
  EXPECT_EQ(1, page->m_nBrowseCalls);
}
