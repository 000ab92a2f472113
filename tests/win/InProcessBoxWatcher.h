#pragma once
// Windows of this process read as a person sees them, and the message boxes
// that the code under test shows answered as a person would: a second thread
// finds each message box of the process, notes what it shows and presses OK.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Deadline.h"
#include "tests/support/WindowText.h"

namespace in_process {

inline bool IsDialogWindow(HWND window) { return WindowClassOf(window) == "#32770"; }

// How long a wait for a window of this process lasts unless told otherwise.
constexpr DWORD kWindowWaitMs = 10000;

// What a message box (or another dialog box) shows.
struct BoxView {
  HWND window = nullptr;
  std::string title;
  std::string text;  // the message box's text, control 0xFFFF
  std::vector<int> buttons;
  int defaultButton = 0;  // the button drawn as the default one
  HICON icon = nullptr;
};

inline BoxView ReadBox(HWND box) {
  BoxView view;
  view.window = box;
  view.title = WindowTextOf(box);
  view.text = WindowTextOf(GetDlgItem(box, 0xFFFF));
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    const HWND button = GetDlgItem(box, id);
    if (button == nullptr) continue;
    view.buttons.push_back(id);
    if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) view.defaultButton = id;
  }
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (WindowClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      view.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
  return view;
}

// Answers the message boxes that code on this thread's side shows, as a
// person would: a second thread finds each message box of the process,
// notes what it shows and presses OK.
class CBoxAnswerer {
 public:
  CBoxAnswerer() : m_thread([this] { Watch(); }) {}
  ~CBoxAnswerer() {
    m_bStop = true;
    m_thread.join();
  }
  CBoxAnswerer(const CBoxAnswerer&) = delete;
  CBoxAnswerer& operator=(const CBoxAnswerer&) = delete;

  std::vector<BoxView> Seen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
  }

 private:
  // A message box: a dialog box of this process with a message text.
  static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    if (WindowProcessOf(window) != GetCurrentProcessId() || !IsWindowVisible(window) || !IsDialogWindow(window) ||
        GetDlgItem(window, 0xFFFF) == nullptr)
      return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  void Watch() {
    while (!m_bStop) {
      HWND box = nullptr;
      EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
      if (box == nullptr) {
        Sleep(10);
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(ReadBox(box));
      }
      PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      WaitUntil(kWindowWaitMs, [box] { return !IsWindow(box); });  // never answer it twice
    }
  }

  std::atomic<bool> m_bStop{false};
  std::mutex m_mutex;
  std::vector<BoxView> m_seen;
  std::thread m_thread;
};

}  // namespace in_process
