#pragma once
// The program group and options page: the group's name, auto-start and the
// desktop icon. It refuses to be left with a name it cannot use.
#include "core/SetupSettings.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

class CGroupDlg : public CDialog {
 public:
  explicit CGroupDlg(CSetupSettings& settings);
  ~CGroupDlg() override;

  // Stores the three values when the name is accepted; otherwise says why
  // not and returns FALSE, storing nothing.
  BOOL DestroyWindow() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CEdit m_wndGroup;
  int m_nAutoStartCheck = 0;
  int m_nDesktopIconCheck = 0;
  CString m_strGroup;
  CSetupSettings& m_settings;
};
