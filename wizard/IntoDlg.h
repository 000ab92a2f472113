#pragma once
// The welcome page: greets the user and shows the version this setup installs.
#include "framework/Controls.h"
#include "framework/Dialog.h"

class CIntoDlg : public CDialog {
 public:
  CIntoDlg();
  ~CIntoDlg() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CStatic m_wndVersion;
};
