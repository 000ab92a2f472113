#pragma once
// The setup wizard: a modal frame with Back, Next and Cancel and a side
// picture, showing one page at a time (welcome, agreement, folder, group,
// ready), which runs the installation on its last page.
#include "framework/Dialog.h"
#include "install/InstallOutcome.h"

class CSetupDlg : public CDialog {
 public:
  CSetupDlg();
  ~CSetupDlg() override;

  // What the installation on the ready page achieved; read after Finish.
  const InstallOutcome& GetInstallOutcome() const { return m_outcome; }

 private:
  InstallOutcome m_outcome;
};
