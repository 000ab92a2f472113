#pragma once
// The ready page. It has no code of its own: the frame drives its controls
// for the installation and its result.
#include "framework/Dialog.h"

class CStartDlg : public CDialog {
 public:
  CStartDlg();
};
