#include "TestDialogs.h"

#include "TestWindows.h"

const AFX_MSGMAP* CFormDlg::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(IDC_APPLY, &CFormDlg::OnApply), {0, nullptr}};
  static const AFX_MSGMAP map = {CDialog::GetMessageMap(), entries};
  return &map;
}

void CFormDlg::OnApply() {
  ++m_nApplyCalls;
  EndDialog(IDC_APPLY);
}

void CFormDlg::PostClick(int id) {
  PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
}

BOOL CFormDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ArmSafetyTimer(m_hWnd);
  if (m_onInit) m_onInit(*this);
  return TRUE;
}

void CFormDlg::OnOK() {
  ++m_nOkCalls;
  CDialog::OnOK();
}

void CFormDlg::OnCancel() {
  ++m_nCancelCalls;
  if (m_nCancelRefusals > 0) {
    --m_nCancelRefusals;
    return;
  }
  CDialog::OnCancel();
}

void CFormDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_NAME, m_wndName);
  DDX_Control(pDX, IDC_FIRST, m_btnFirst);
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDX_Check(pDX, IDC_FIRST, m_nFirst);
  DDX_Check(pDX, IDC_SECOND, m_nSecond);
  DDX_Radio(pDX, IDC_CHOICE_A, m_nChoice);
  DDX_Radio(pDX, IDC_OTHER_A, m_nOther);
}

const AFX_MSGMAP* CTestPage::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(IDC_PAGE_BUTTON, &CTestPage::OnBrowse), {0, nullptr}};
  static const AFX_MSGMAP map = {CDialog::GetMessageMap(), entries};
  return &map;
}

BOOL CTestPage::DestroyWindow() {
  if (m_nRefusals > 0) {
    --m_nRefusals;
    return FALSE;
  }
  UpdateData(TRUE);
  m_strStored = m_strText;
  return CDialog::DestroyWindow();
}

void CTestPage::OnBrowse() { ++m_nBrowseCalls; }

void CTestPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_PAGE_TEXT, m_wndText);
  DDX_Text(pDX, IDC_PAGE_TEXT, m_strText);
}
