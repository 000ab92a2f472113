#pragma once
// The welcome page: greets the user and shows the version this setup installs.
#include "core/SetupSettings.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

class CIntoDlg : public CDialog {
 public:
  explicit CIntoDlg(const CSetupSettings& settings);
  ~CIntoDlg() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CStatic m_wndVersion;
  const CSetupSettings& m_settings;
};
