#pragma once
// A dialog on a template of the resource module: run modally with DoModal,
// or opened as a modeless (child) window with Create. Buttons IDOK and
// IDCANCEL, the Escape key and the close box reach OnOK and OnCancel; the
// clicks of other buttons go through the message map.
#include <windows.h>

#include "framework/DataExchange.h"
#include "framework/Wnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // The result given to EndDialog, or -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  // Opens the dialog without a modal loop, as a child when its template says so.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs DoDataExchange; FALSE when an exchange failed.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  void EndDialog(int nResult);

 protected:
  // TRUE lets the system give the focus to the first control.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  void OnNcDestroy();

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
};
