#include "TestWindows.h"

#include <cstring>

#include "tests/support/WindowText.h"

namespace {
bool IsDialogOfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return false;
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  return std::strcmp(className, "#32770") == 0;
}

std::vector<HWND> VisibleDialogsOfThisProcess() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        if (IsWindowVisible(window) && IsDialogOfThisProcess(window))
          reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void CALLBACK EndForgottenDialog(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  EndDialog(dialog, kTimedOut);
}
}  // namespace

DialogWatcher::DialogWatcher() {
  for (HWND window : VisibleDialogsOfThisProcess()) m_known.insert(window);
}

HWND DialogWatcher::WaitForNewDialog(DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  do {
    for (HWND window : VisibleDialogsOfThisProcess())
      if (m_known.count(window) == 0) return window;
    Sleep(20);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.title = WindowTextOf(box);
  view.owner = GetWindow(box, GW_OWNER);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char className[16] = "";
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) continue;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      view.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    else
      view.texts.push_back(WindowTextOf(child));
  }
  return view;
}

void ClickButton(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void ArmSafetyTimer(HWND dialog) { SetTimer(dialog, 0x7E57, 30000, &EndForgottenDialog); }
