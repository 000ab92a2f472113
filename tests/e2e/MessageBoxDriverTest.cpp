// The driver reads what a message box really shows: boxes of known style,
// shown by a thread of this test, are read and answered through it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "framework/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/e2e/MessageBoxDriver.h"

namespace {

constexpr DWORD kShowTimeoutMs = 10000;
constexpr DWORD kPaintTimeoutMs = 5000;

struct BoxCase {
  const char* m_pszName;
  UINT m_nStyle;
  std::vector<int> m_buttonIds;
  int m_nDefaultId;
  BoxIcon m_icon;
  int m_nPress;
};

std::ostream& operator<<(std::ostream& out, const BoxCase& box) { return out << box.m_pszName; }

// Shows one box on a thread of its own and keeps its answer.
class CBoxThread {
 public:
  CBoxThread(const char* text, const char* title, UINT style) : m_pszText(text), m_pszTitle(title), m_nStyle(style) {
    m_thread.Reset(CreateThread(nullptr, 0, Show, this, 0, nullptr));
  }
  // A box left open by a failed test is answered, so the thread ends
  // before the object it uses goes.
  ~CBoxThread() {
    if (!m_thread) return;
    for (HWND box : FindMessageBoxes(GetCurrentProcessId())) {
      const MessageBoxContent content = ReadMessageBox(box, 0);
      if (!content.m_buttons.empty()) PressButton(box, content.m_buttons.front().m_nId, kShowTimeoutMs);
    }
    // Past the limit the test has failed already; the thread must not
    // outlive the object it writes to.
    if (WaitForSingleObject(m_thread.Get(), kShowTimeoutMs) != WAIT_OBJECT_0) TerminateThread(m_thread.Get(), 1);
  }
  bool IsValid() const { return m_thread.IsValid(); }
  bool WaitForAnswer(DWORD timeoutMs) { return WaitForSingleObject(m_thread.Get(), timeoutMs) == WAIT_OBJECT_0; }
  int GetAnswer() const { return m_nAnswer; }

 private:
  static DWORD WINAPI Show(void* param) {
    CBoxThread& self = *static_cast<CBoxThread*>(param);
    self.m_nAnswer = MessageBoxA(nullptr, self.m_pszText, self.m_pszTitle, self.m_nStyle);
    return 0;
  }
  const char* m_pszText;
  const char* m_pszTitle;
  UINT m_nStyle;
  volatile int m_nAnswer = 0;
  UniqueHandle m_thread;
};

HWND WaitForOwnBox() {
  HWND found = nullptr;
  WaitUntil(kShowTimeoutMs, [&] {
    for (HWND box : FindMessageBoxes(GetCurrentProcessId()))
      if (IsWindowVisible(box)) found = box;
    return found != nullptr;
  });
  return found;
}

class MessageBoxDriverTest : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxDriverTest, ReadsAndAnswersBox) {
  const BoxCase& box = GetParam();
  CBoxThread thread("First line\nSecond line", "Driver check", box.m_nStyle);
  ASSERT_TRUE(thread.IsValid());
  HWND wnd = WaitForOwnBox();
  ASSERT_NE(nullptr, wnd);

  const MessageBoxContent content = ReadMessageBox(wnd, kPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ("Driver check", content.m_strTitle.Str());
  EXPECT_EQ("First line\nSecond line", content.m_strText.Str());
  EXPECT_EQ(box.m_buttonIds, content.GetButtonIds());
  EXPECT_EQ(box.m_nDefaultId, content.m_nDefaultId);
  EXPECT_EQ(box.m_icon, content.m_icon);

  ASSERT_TRUE(PressButton(wnd, box.m_nPress, kShowTimeoutMs));
  ASSERT_TRUE(thread.WaitForAnswer(kShowTimeoutMs));
  EXPECT_EQ(box.m_nPress, thread.GetAnswer());
}

INSTANTIATE_TEST_SUITE_P(
    Driver, MessageBoxDriverTest,
    testing::Values(
        BoxCase{"OkInformation", MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, BoxIcon::Information, IDOK},
        BoxCase{"YesNoQuestion", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, BoxIcon::Question, IDYES},
        BoxCase{"OkCancelHandSecond", MB_OKCANCEL | MB_ICONHAND | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL,
                BoxIcon::Hand, IDOK},
        BoxCase{"YesNoCancelThird", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL},
                IDCANCEL, BoxIcon::Exclamation, IDNO},
        BoxCase{"RetryCancelNoIcon", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, BoxIcon::None, IDCANCEL}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.m_pszName); });

}  // namespace
