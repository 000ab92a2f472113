#include "framework/MessageBox.h"

#include "framework/ResourceString.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

namespace {
constexpr UINT kAppTitleStringId = 57344;

HWND OwnerOfMessageBox() {
  const CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
    return app->m_pMainWnd->m_hWnd;
  return ::GetActiveWindow();
}

UINT WithDefaultIcon(UINT nType) {
  if ((nType & MB_ICONMASK) != 0) return nType;
  switch (nType & MB_TYPEMASK) {
    case MB_OK:
      return nType | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return nType | MB_ICONQUESTION;
    default:
      return nType;
  }
}
}  // namespace

int AfxMessageBox(const char* lpszText, UINT nType) {
  const CString title = AfxLoadString(kAppTitleStringId);
  return ::MessageBoxA(OwnerOfMessageBox(), lpszText, title, WithDefaultIcon(nType));
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) { return AfxMessageBox(AfxLoadString(nIDPrompt), nType); }
