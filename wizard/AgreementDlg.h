#pragma once
// The licence agreement page: the text of "agreement.txt" in the setup
// folder, shown read-only. It places itself over the side picture.
#include "core/SetupSettings.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

class CAgreementDlg : public CDialog {
 public:
  explicit CAgreementDlg(const CSetupSettings& settings);
  ~CAgreementDlg() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CEdit m_wndText;
  CString m_strText;
  const CSetupSettings& m_settings;
};
