#pragma once
// Moving values between dialog members and controls. A dialog's
// DoDataExchange lists its exchanges once; UpdateData runs them towards the
// members (save) or towards the controls (load).
#include <windows.h>

#include "framework/String.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  // The control with this id; null, and the exchange marked failed, when the
  // dialog has no such control.
  HWND PrepareCtrl(int nIDC);
  // Marks the exchange failed: UpdateData then reports FALSE.
  void Fail() { m_bFailed = true; }
  bool Failed() const { return m_bFailed; }

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;

 private:
  bool m_bFailed = false;
};

// Binds the wrapper to the control, in both directions.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The control's whole text, of any length.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// The state of a check box: 0, 1, or 2 for a three-state box left undecided.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked button among the radio buttons of the group that
// begins at nIDC and runs up to the next control that starts a group; -1
// when none is checked. Loading -1 (or any index the group lacks) clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
