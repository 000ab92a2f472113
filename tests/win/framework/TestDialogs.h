#pragma once
// Dialog classes of the framework tests, on the templates of FrameworkTest.rc.
#include <windows.h>

#include <functional>

#include "TestResource.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

// The form: every kind of exchange, a mapped button, and counters of what ran.
class CFormDlg : public CDialog {
 public:
  explicit CFormDlg(CWnd* pParentWnd = nullptr) : CDialog(IDD_FORM, pParentWnd) {}

  // The test's moves, run at the end of OnInitDialog.
  std::function<void(CFormDlg&)> m_onInit;
  int m_nCancelRefusals = 0;  // OnCancel calls that keep the dialog open

  CEdit m_wndName;
  CButton m_btnFirst;
  CString m_strName;
  int m_nFirst = 0;
  int m_nSecond = 0;
  int m_nChoice = -1;
  int m_nOther = -1;

  int m_nOkCalls = 0;
  int m_nCancelCalls = 0;
  int m_nApplyCalls = 0;

  const AFX_MSGMAP* GetMessageMap() const override;
  void OnApply();

  // Posts a click of the button as the button itself would report it.
  void PostClick(int id);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

// A child page whose DestroyWindow stores the text and may refuse.
class CTestPage : public CDialog {
 public:
  CTestPage() : CDialog(IDD_PAGE) {}

  int m_nRefusals = 0;  // DestroyWindow calls that keep the page
  CEdit m_wndText;
  CString m_strText;
  CString m_strStored;  // what the accepted DestroyWindow stored
  int m_nBrowseCalls = 0;

  const AFX_MSGMAP* GetMessageMap() const override;
  BOOL DestroyWindow() override;
  void OnBrowse();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
