#pragma once
// Answers the message boxes that the code under test shows in this process,
// as a person would: a second thread finds each dialog box (class
// "#32770") of the process, notes its title and text, and presses OK.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenBox {
  std::string title;
  std::string text;
};

class InProcessBoxWatcher {
 public:
  InProcessBoxWatcher() : m_thread([this] { Watch(); }) {}
  ~InProcessBoxWatcher() {
    m_bStop = true;
    m_thread.join();
  }
  InProcessBoxWatcher(const InProcessBoxWatcher&) = delete;
  InProcessBoxWatcher& operator=(const InProcessBoxWatcher&) = delete;

  std::vector<SeenBox> Seen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
  }

 private:
  static std::string TextOf(HWND window) {
    char buffer[1024] = "";
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
  }

  static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (processId != GetCurrentProcessId() || std::string(className) != "#32770" || !IsWindowVisible(window))
      return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  void Watch() {
    while (!m_bStop) {
      HWND box = nullptr;
      EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
      HWND okButton = box != nullptr ? GetDlgItem(box, IDOK) : nullptr;
      if (okButton == nullptr) {
        Sleep(20);
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        // 0xFFFF: the id of a message box's text.
        m_seen.push_back({TextOf(box), TextOf(GetDlgItem(box, 0xFFFF))});
      }
      SendMessageA(okButton, BM_CLICK, 0, 0);
      // The box closes when its thread goes on; never answer it twice.
      for (int i = 0; i < 250 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(20);
    }
  }

  std::atomic<bool> m_bStop{false};
  std::mutex m_mutex;
  std::vector<SeenBox> m_seen;
  std::thread m_thread;
};
