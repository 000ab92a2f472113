#pragma once
// Drives the real setup wizard as a person would: the wizard runs modally on
// a thread of its own while the test finds its windows, reads them and
// presses their buttons. The test itself touches the wizard's windows only
// through their handles.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/InstallOutcome.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "tests/win/InProcessBoxWatcher.h"
#include "res/resource.h"
#include "install/InstallRun.h"
#include "wizard/SetupDlg.h"

namespace wizard_test {

// Window reading, waiting and message-box answering shared with the other
// in-process tests.
using in_process::BoxView;
using in_process::CBoxAnswerer;
using in_process::IsDialogWindow;
using in_process::ReadBox;
using in_process::kWindowWaitMs;

// Which page a page window is, told by a control that only it has.
inline const char* PageKindOf(HWND page) {
  if (page == nullptr) return "none";
  if (GetDlgItem(page, IDC_VERSION) != nullptr) return "welcome";
  if (GetDlgItem(page, IDC_BROWSE) != nullptr) return "folder";
  if (GetDlgItem(page, IDC_AUTOSTART) != nullptr) return "group";
  if (GetDlgItem(page, IDC_READY_TEXT) != nullptr) return "ready";
  if (GetDlgItem(page, IDC_AGREEMENT_TEXT) != nullptr) return "agreement";
  return "unknown";
}

// A rectangle of a window in its parent's client coordinates.
inline RECT RectInParent(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<LPPOINT>(&rect), 2);
  return rect;
}

// The setup wizard, run on its own thread from construction until it ends.
class CWizardRun {
 public:
  // The wizard fills in settings, which must outlive it. The installation
  // the ready page runs: the real one unless a test stands in.
  explicit CWizardRun(CSetupSettings& settings, InstallRoutine runInstall = RunInstall)
      : m_settings(settings), m_runInstall(runInstall), m_thread([this] { Run(); }) {
    WaitUntil(30000, [this] { return IsDone() || (Frame() != nullptr && VisiblePage() != nullptr); });
    if (Frame() == nullptr)
      ADD_FAILURE() << "the wizard did not show: " << (IsDone() ? "DoModal gave " : "still starting, ")
                    << m_nResult.load() << ", error " << m_nError.load();
    Sync();
  }
  ~CWizardRun() {
    CloseIfOpen();
    m_thread.join();
  }
  CWizardRun(const CWizardRun&) = delete;
  CWizardRun& operator=(const CWizardRun&) = delete;

  HWND Frame() const {
    if (m_nThreadId == 0) return nullptr;
    HWND found = nullptr;
    EnumThreadWindows(
        m_nThreadId,
        [](HWND window, LPARAM param) -> BOOL {
          if (!IsDialogWindow(window) || GetWindow(window, GW_OWNER) != nullptr || !IsWindowVisible(window))
            return TRUE;
          *reinterpret_cast<HWND*>(param) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  HWND Item(int id) const { return GetDlgItem(Frame(), id); }
  std::string Caption() const { return WindowTextOf(Frame()); }
  std::string ItemText(int id) const { return WindowTextOf(Item(id)); }
  bool IsShown(int id) const { return IsWindowVisible(Item(id)) != FALSE; }
  bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  HWND Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(m_nThreadId, &info) ? info.hwndFocus : nullptr;
  }

  // The page the frame shows; null between pages.
  HWND VisiblePage() const {
    const HWND frame = Frame();
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      if (IsDialogWindow(child) && IsWindowVisible(child)) return child;
    return nullptr;
  }
  std::string PageKind() const { return PageKindOf(VisiblePage()); }
  // Page windows of the frame, shown or not.
  int PageCount() const {
    int count = 0;
    for (HWND child = GetWindow(Frame(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      if (IsDialogWindow(child)) ++count;
    return count;
  }

  // Presses a frame button and returns when the wizard has handled the click.
  void Click(int id) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Item(id), BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &ignored);
  }
  // Presses a frame button that opens a box; the box, or null after the timeout.
  HWND ClickExpectingBox(int id) {
    PostMessageA(Item(id), BM_CLICK, 0, 0);
    return WaitForBox();
  }
  // Sends the frame a command as the keyboard or the close box would.
  HWND CommandExpectingBox(UINT message, WPARAM wParam) {
    PostMessageA(Frame(), message, wParam, 0);
    return WaitForBox();
  }
  // A box owned by the wizard's windows, shown by its thread.
  HWND WaitForBox(DWORD timeoutMs = 10000) const {
    HWND box = nullptr;
    WaitUntil(timeoutMs, [&] { return (box = OpenBox()) != nullptr; });
    return box;
  }
  HWND OpenBox() const {
    if (m_nThreadId == 0) return nullptr;
    HWND found = nullptr;
    EnumThreadWindows(
        m_nThreadId,
        [](HWND window, LPARAM param) -> BOOL {
          if (!IsDialogWindow(window) || GetWindow(window, GW_OWNER) == nullptr || !IsWindowVisible(window))
            return TRUE;
          *reinterpret_cast<HWND*>(param) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // Presses a button of a box and returns when the wizard has gone on.
  void Answer(HWND box, int id) {
    PostMessageA(GetDlgItem(box, id), BM_CLICK, 0, 0);
    WaitUntil(kWindowWaitMs, [box] { return !IsWindow(box); });
    if (!IsDone()) Sync();
  }

  // Returns once the wizard's thread has handled everything sent before.
  void Sync() const {
    DWORD_PTR ignored = 0;
    const HWND frame = Frame();
    if (frame != nullptr) SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
  }

  bool IsDone() const { return m_bDone; }
  // The DoModal result once the wizard has ended; -3 when it did not end in time.
  INT_PTR WaitForResult(DWORD timeoutMs = 10000) {
    WaitUntil(timeoutMs, [this] { return IsDone(); });
    return IsDone() ? m_nResult.load() : -3;
  }
  const InstallOutcome& Outcome() const { return m_outcome; }

 private:
  void Run() {
    m_nThreadId = GetCurrentThreadId();
    // As in setup: the wizard's thread is in an apartment for the shell's calls.
    const CComApartment apartment;
    CSetupDlg dlg(m_settings, m_runInstall);
    m_nResult = dlg.DoModal();
    m_nError = GetLastError();
    m_outcome = dlg.GetInstallOutcome();
    m_bDone = true;
  }

  // A failed test may leave the wizard open: answer what it asks and leave
  // it by whatever way is open, until it ends.
  void CloseIfOpen() {
    for (int attempt = 0; attempt < 500 && !IsDone(); ++attempt) {
      if (const HWND box = OpenBox()) {
        const int button = GetDlgItem(box, IDYES) ? IDYES : GetDlgItem(box, IDCANCEL) ? IDCANCEL : IDOK;
        PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
      } else if (const HWND frame = Frame()) {
        PostMessageA(frame, WM_COMMAND, IsWindowEnabled(GetDlgItem(frame, IDCANCEL)) ? IDCANCEL : IDOK, 0);
      }
      Sleep(50);
    }
  }

  std::atomic<DWORD> m_nThreadId{0};
  std::atomic<INT_PTR> m_nResult{0};
  std::atomic<DWORD> m_nError{0};
  std::atomic<bool> m_bDone{false};
  InstallOutcome m_outcome;
  CSetupSettings& m_settings;
  InstallRoutine m_runInstall;
  std::thread m_thread;
};

}  // namespace wizard_test
