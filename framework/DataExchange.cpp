#include "framework/DataExchange.h"

#include "framework/Wnd.h"

namespace {
bool IsRadioButton(HWND control) {
  return (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

bool StartsGroup(HWND control) { return (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP) != 0; }

bool IsChecked(HWND button) { return ::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetChecked(HWND button, bool checked) {
  ::SendMessageA(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  const HWND control = m_pDlgWnd != nullptr ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  if (control == nullptr) Fail();
  return control;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  const HWND control = pDX->PrepareCtrl(nIDC);
  if (control != nullptr) rControl.Attach(control);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  const HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    CWnd(control).GetWindowText(value);  // an unattached wrapper, gone after the call
  else
    ::SetWindowTextA(control, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  const HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  const HWND first = pDX->PrepareCtrl(nIDC);
  if (first == nullptr) return;
  if (!IsRadioButton(first)) {
    pDX->Fail();  // not a radio group: as wrong as a missing control
    return;
  }
  int found = -1;
  int index = 0;
  for (HWND control = first; control != nullptr; control = ::GetWindow(control, GW_HWNDNEXT)) {
    if (control != first && StartsGroup(control)) break;
    if (!IsRadioButton(control)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (found < 0 && IsChecked(control)) found = index;
    } else {
      SetChecked(control, index == value);
    }
    ++index;
  }
  if (pDX->m_bSaveAndValidate) value = found;
}
