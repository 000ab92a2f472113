#pragma once
// A window's text as a person sees it, for the tests that read dialogs of
// their own process or of a program they started.
#include <windows.h>

#include <string>

// GetWindowTextA reads a window of another process without a message, so a
// busy program's captions and labels can be read; an edit box of another
// process keeps its text to itself and must be asked with WM_GETTEXT.
// "<no window>" when there is none.
inline std::string WindowTextOf(HWND window) {
  if (window == nullptr) return "<no window>";
  // The length may count more bytes than the text has (DBCS), never fewer.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

inline std::string WindowClassOf(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The id of the process that made the window.
inline DWORD WindowProcessOf(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}
