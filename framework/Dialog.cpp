#include "framework/Dialog.h"

#include "framework/ResourceLanguage.h"
#include "framework/WinApp.h"

namespace {
CDialog* DialogOf(HWND window) {
  return reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
}

void Link(HWND window, CDialog* dialog) {
  ::SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
}

// The template in the chosen language (or English): the loader's own pick by
// name would follow Windows' language, not the program's choice.
LPCDLGTEMPLATEA TemplateOf(UINT nIDTemplate) {
  DWORD size = 0;
  return static_cast<LPCDLGTEMPLATEA>(
      AfxLoadResourceBytes(AfxFindResource(RT_DIALOG, MAKEINTRESOURCEA(nIDTemplate)), &size));
}
}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // Deleted with its window still open: the window goes too, unlinked first so
  // that none of its last messages reaches this half-destroyed object.
  const HWND window = m_hWnd;
  if (window == nullptr || !::IsWindow(window) || DialogOf(window) != this) return;
  Link(window, nullptr);
  OnWindowGone();
  ::DestroyWindow(window);
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd != nullptr) return -1;
  const HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  const LPCDLGTEMPLATEA dialogTemplate = TemplateOf(m_nIDTemplate);
  if (dialogTemplate == nullptr) return -1;
  return ::DialogBoxIndirectParamA(AfxGetResourceHandle(), dialogTemplate, owner, &CDialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_hWnd != nullptr) return FALSE;
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  const HWND parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
  const LPCDLGTEMPLATEA dialogTemplate = TemplateOf(nIDTemplate);
  if (dialogTemplate == nullptr) return FALSE;
  const HWND window = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), dialogTemplate, parent,
                                                   &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  return window != nullptr;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  if (m_hWnd == nullptr) return FALSE;
  CDataExchange exchange(this, bSaveAndValidate);
  DoDataExchange(&exchange);
  return exchange.Failed() ? FALSE : TRUE;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    Link(hWnd, dialog);
    dialog->Attach(hWnd);
    return dialog->OnInitDialog();
  }
  // Messages before WM_INITDIALOG (WM_SETFONT among them) and after
  // WM_NCDESTROY find no object and get the default handling.
  CDialog* dialog = DialogOf(hWnd);
  if (dialog == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return dialog->OnCommand(wParam, lParam);
    case WM_NCDESTROY:
      Link(hWnd, nullptr);
      dialog->OnNcDestroy();
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Clicks and menu choices carry code 0, accelerators code 1 without a
  // control; any other notification of a control is not a command.
  const bool isCommand = code == BN_CLICKED || (code == 1 && lParam == 0);
  if (!isCommand) return FALSE;
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return OnCmdMsg(id) ? TRUE : FALSE;
}

void CDialog::OnNcDestroy() { OnWindowGone(); }
