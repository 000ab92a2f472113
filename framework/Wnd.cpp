#include "framework/Wnd.h"

#include <unordered_map>

#include "framework/WinApp.h"

namespace {
// Handle -> attached wrapper. Never freed: wrappers with static storage may
// let go of their handles after every other static object is gone.
std::unordered_map<HWND, CWnd*>& AttachedWrappers() {
  static auto* wrappers = new std::unordered_map<HWND, CWnd*>;
  return *wrappers;
}

// Lets go of every attached wrapper of window and of its child windows, and
// of any whose window no longer exists, so none keeps a handle that a new
// window might receive.
void ForgetWindowAndChildren(HWND window) {
  auto& wrappers = AttachedWrappers();
  for (auto it = wrappers.begin(); it != wrappers.end();) {
    const HWND handle = it->first;
    if (handle == window || !IsWindow(handle) || IsChild(window, handle)) {
      if (it->second->m_hWnd == handle) it->second->m_hWnd = nullptr;
      it = wrappers.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
  Detach();
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

void CWnd::Attach(HWND hWnd) {
  if (hWnd == m_hWnd && FromHandlePermanent(hWnd) == this) return;
  Detach();
  m_hWnd = hWnd;
  if (hWnd != nullptr) AttachedWrappers()[hWnd] = this;
}

HWND CWnd::Detach() {
  const HWND window = m_hWnd;
  m_hWnd = nullptr;
  auto& wrappers = AttachedWrappers();
  const auto it = wrappers.find(window);
  if (it != wrappers.end() && it->second == this) wrappers.erase(it);
  return window;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  const auto& wrappers = AttachedWrappers();
  const auto it = wrappers.find(hWnd);
  return it == wrappers.end() ? nullptr : it->second;
}

void CWnd::OnWindowGone() {
  const HWND window = m_hWnd;
  if (window != nullptr) ForgetWindowAndChildren(window);
  Detach();
  for (auto& child : m_tempChildren) child.second->m_hWnd = nullptr;
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  const HWND control = ::GetDlgItem(m_hWnd, nID);
  if (control == nullptr) return nullptr;
  if (CWnd* attached = FromHandlePermanent(control)) return attached;
  std::unique_ptr<CWnd>& wrapper = m_tempChildren[nID];
  if (!wrapper) wrapper = std::make_unique<CWnd>();
  wrapper->m_hWnd = control;
  return wrapper.get();
}

void CWnd::GetWindowText(CString& rString) const {
  // The length may overstate double-byte texts; the copy says what it took.
  const int length = GetWindowTextLength();
  char* buffer = rString.GetBuffer(length);
  const int copied = ::GetWindowTextA(m_hWnd, buffer, length + 1);
  rString.ReleaseBuffer(copied > 0 ? copied : 0);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::SetWindowText(const char* lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

HWND CWnd::SetFocus() { return ::SetFocus(m_hWnd); }

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }

void CWnd::ScreenToClient(LPRECT lpRect) const {
  // A rectangle is two points; MapWindowPoints also mirrors right-to-left windows.
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  const HWND insertAfter = pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr;
  return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, nFlags);
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow() {
  const HWND window = m_hWnd;
  if (window == nullptr || !::DestroyWindow(window)) return FALSE;
  // A dialog has already let go on its last message; any other wrapper does so here.
  if (m_hWnd == window) OnWindowGone();
  return TRUE;
}
