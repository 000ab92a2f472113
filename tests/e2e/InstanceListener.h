#pragma once
// The test process itself on the list of running instances, with a main
// window that hears every join and leave. The program under test skips it
// when it ends running copies (its image is neither the application's nor
// its own), and the list stays alive as long as the listener does. A join
// or leave is a message in this thread's queue, so even a process that
// ends at once is seen to have joined.
#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/InstanceManager.h"
#include "tests/support/Deadline.h"

class CInstanceListener {
 public:
  CInstanceListener() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TslTestInstanceListener";
    RegisterClassA(&wc);
    // Never shown: it must not cover what the tests read from the screen.
    m_wnd = CreateWindowExA(0, wc.lpszClassName, "Tessaly test listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                            nullptr, wc.hInstance, nullptr);
  }
  ~CInstanceListener() {
    if (m_wnd != nullptr) DestroyWindow(m_wnd);
  }
  CInstanceListener(const CInstanceListener&) = delete;
  CInstanceListener& operator=(const CInstanceListener&) = delete;

  bool IsListening() const { return m_wnd != nullptr && m_list.HasMutexes(); }

  // Waits until `message` (WM_INSTANCE_ADDED or WM_INSTANCE_REMOVED) about
  // `id` has arrived, or about any process but `except` when `id` is 0;
  // the id it was about, or 0 when it did not come in time.
  DWORD WaitFor(UINT message, DWORD id, DWORD timeoutMs, DWORD except = 0) {
    const CDeadline deadline(timeoutMs);
    for (;;) {
      Collect();
      for (const auto& heard : m_heard)
        if (heard.first == message && (id != 0 ? heard.second == id : heard.second != except)) return heard.second;
      if (deadline.HasPassed()) return 0;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline.Remaining(), QS_POSTMESSAGE);
    }
  }
  bool Heard(UINT message, DWORD id) {
    Collect();
    for (const auto& heard : m_heard)
      if (heard.first == message && heard.second == id) return true;
    return false;
  }

 private:
  void Collect() {
    MSG msg;
    while (PeekMessageA(&msg, m_wnd, WM_INSTANCE_ADDED, WM_INSTANCE_REMOVED, PM_REMOVE))
      m_heard.emplace_back(msg.message, static_cast<DWORD>(msg.lParam));
  }

  HWND m_wnd = nullptr;
  COXInstanceManager m_list{"Corvantis.Tessaly-Pro.v4"};
  std::vector<std::pair<UINT, DWORD>> m_heard;
};
