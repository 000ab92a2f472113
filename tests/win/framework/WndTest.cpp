#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "TestResource.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

namespace {
class WndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_host.Create(IDD_HOST));
    m_host.ShowWindow(SW_SHOW);
  }
  CDialog m_host{IDD_HOST};
};
}  // namespace

TEST_F(WndTest, WindowTextRoundTripsAtAnyLength) {
  for (size_t length : {size_t{0}, size_t{1}, size_t{1023}, size_t{5000}}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'w');
    m_host.SetWindowText(text.c_str());
    CString read = "a longer text that was there before the read, longer than some";
    m_host.GetWindowText(read);
    EXPECT_EQ(text, read.Str());
    EXPECT_EQ(static_cast<int>(length), m_host.GetWindowTextLength());
  }
}

TEST_F(WndTest, DlgItemIsTheSameObjectEachTimeAndNullWhenMissing) {
  CWnd* first = m_host.GetDlgItem(IDC_HOST_BUTTON);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(GetDlgItem(m_host.m_hWnd, IDC_HOST_BUTTON), first->m_hWnd);
  EXPECT_EQ(first, m_host.GetDlgItem(IDC_HOST_BUTTON));
  EXPECT_NE(first, m_host.GetDlgItem(IDC_HOST_PICTURE));
  EXPECT_EQ(nullptr, m_host.GetDlgItem(4242));

  CButton bound;
  bound.Attach(GetDlgItem(m_host.m_hWnd, IDC_HOST_BUTTON));
  EXPECT_EQ(&bound, m_host.GetDlgItem(IDC_HOST_BUTTON));
  EXPECT_EQ(&bound, CWnd::FromHandlePermanent(bound.m_hWnd));
}

TEST_F(WndTest, ControlWrappersLetGoWhenDestroyedFirst) {
  const HWND button = GetDlgItem(m_host.m_hWnd, IDC_HOST_BUTTON);
  {
    CButton bound;
    bound.Attach(button);
  }
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(button));
  EXPECT_NE(nullptr, m_host.GetDlgItem(IDC_HOST_BUTTON));  // a plain wrapper again
  EXPECT_TRUE(IsWindow(button));                          // the control itself stays
}

TEST_F(WndTest, ShowEnableAndFocusActOnTheControl) {
  CWnd* button = m_host.GetDlgItem(IDC_HOST_BUTTON);
  ASSERT_NE(nullptr, button);
  button->ShowWindow(SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(button->m_hWnd));
  button->ShowWindow(SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(button->m_hWnd));

  button->EnableWindow(FALSE);
  EXPECT_FALSE(IsWindowEnabled(button->m_hWnd));
  button->EnableWindow();
  EXPECT_TRUE(IsWindowEnabled(button->m_hWnd));

  button->SetFocus();
  EXPECT_EQ(button->m_hWnd, GetFocus());

  button->SetWindowText("&Finish >");
  button->UpdateWindow();
  CString caption;
  button->GetWindowText(caption);
  EXPECT_EQ("&Finish >", caption.Str());
  EXPECT_EQ(BST_UNCHECKED, button->SendMessage(BM_GETCHECK));
}

TEST_F(WndTest, DestroyedControlLeavesItsWrapperWithoutHandle) {
  CWnd* picture = m_host.GetDlgItem(IDC_HOST_PICTURE);
  ASSERT_NE(nullptr, picture);
  const HWND window = picture->m_hWnd;
  EXPECT_TRUE(picture->DestroyWindow());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(nullptr, picture->m_hWnd);
  EXPECT_FALSE(picture->DestroyWindow());
  EXPECT_EQ(nullptr, m_host.GetDlgItem(IDC_HOST_PICTURE));
}
