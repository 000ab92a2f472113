#pragma once
// Driving this process's dialogs from a second thread, as a person would:
// find the window, read it, press its buttons.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

// What a message box shows.
struct MessageBoxView {
  std::string title;
  std::vector<std::string> texts;  // of its static controls
  HICON icon = nullptr;
  HWND owner = nullptr;
};

class DialogWatcher {
 public:
  DialogWatcher();  // remembers the dialogs already open

  // The first visible dialog window of this process that was not open when
  // the watcher was made; null after the timeout.
  HWND WaitForNewDialog(DWORD timeoutMs = 10000) const;

 private:
  std::set<HWND> m_known;
};

MessageBoxView ReadMessageBox(HWND box);
// Presses a button the way a click does (the window may belong to another thread).
void ClickButton(HWND dialog, int id);
// Ends a modal dialog with kTimedOut should a broken test leave it open.
constexpr int kTimedOut = -2;
void ArmSafetyTimer(HWND dialog);
