#pragma once
// Finds, reads and answers the message boxes of another process, the way a
// person sees and clicks them: top-level dialog windows (class "#32770") that
// belong to the process, their title, text, buttons, icon and default button.
#include <windows.h>

#include <vector>

#include "framework/String.h"
#include "tests/e2e/IconMatch.h"
#include "tests/e2e/TestProcess.h"

struct BoxButton {
  int m_nId;
  CString m_strText;  // as shown, with the "&" of the access key
};

struct MessageBoxContent {
  CString m_strTitle;
  CString m_strText;
  std::vector<BoxButton> m_buttons;  // in the order of the box's controls
  BoxIcon m_icon = BoxIcon::None;
  int m_nDefaultId = 0;  // 0: no default button

  std::vector<int> GetButtonIds() const;
  // "&Yes" reads "Yes".
  std::vector<CString> GetButtonCaptions() const;
};

// Title, text, buttons, icon and default button in a few lines, for
// reports and failure messages.
CString DescribeMessageBox(const MessageBoxContent& content);

// Top-level "#32770" windows of the process, shown or not.
std::vector<HWND> FindMessageBoxes(DWORD processId);
// Every shown top-level window of the process, of any class.
std::vector<HWND> FindVisibleWindows(DWORD processId);

// The first shown message box of the process; null when none came in time
// or the process ended first.
HWND WaitForMessageBox(const CTestProcess& process, DWORD timeoutMs);

// Reads a shown box. The icon is told from the pixels on the screen, so the
// box must be visible; the read waits up to timeoutMs for the box's painting.
MessageBoxContent ReadMessageBox(HWND box, DWORD timeoutMs);

// Clicks the button as a person would (BM_CLICK); true when the box then
// went away in time.
bool PressButton(HWND box, int buttonId, DWORD timeoutMs);

// Watches the process until it ends: true when it ended in time without
// showing any window. A window that appears fails the watch at once, with
// its title in `shown`.
bool WaitForExitShowingNothing(CTestProcess& process, DWORD timeoutMs, CString* shown);
