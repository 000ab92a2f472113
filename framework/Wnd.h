#pragma once
// A thin wrapper around a window handle, with the window operations the
// dialogs use. A wrapper attached to a window (a dialog, or a control bound
// by data exchange) is found again from the handle; it lets go of the handle
// when the window is destroyed, and the window lets go of it when the
// wrapper is destroyed first. All windows live on the one user-interface
// thread.
#include <windows.h>

#include <map>
#include <memory>

#include "framework/CmdTarget.h"
#include "framework/String.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}  // wraps without attaching
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Places for SetWindowPos.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  HWND GetSafeHwnd() const { return m_hWnd; }
  void Attach(HWND hWnd);
  HWND Detach();
  // The wrapper attached to hWnd, or null.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // The control with this id: its attached wrapper when it has one, otherwise
  // a plain wrapper that this window keeps (the same object on every call)
  // until this wrapper is destroyed; null when there is no such control.
  CWnd* GetDlgItem(int nID) const;

  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void SetWindowText(const char* lpszString);
  BOOL ShowWindow(int nCmdShow);
  BOOL EnableWindow(BOOL bEnable = TRUE);
  HWND SetFocus();  // returns the window that had the focus
  void GetWindowRect(LPRECT lpRect) const;
  void ScreenToClient(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void UpdateWindow();
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual BOOL DestroyWindow();

  HWND m_hWnd = nullptr;

 protected:
  // Called when this wrapper's own window has received its last message.
  void OnWindowGone();

 private:
  mutable std::map<int, std::unique_ptr<CWnd>> m_tempChildren;
};
