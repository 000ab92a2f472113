#pragma once
#include "framework/WinApp.h"

class CSetupApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  const AFX_MSGMAP* GetMessageMap() const override;
  // Ends the program with the status its run has set (app/ExitStatus.h).
  int ExitInstance() override;
};
