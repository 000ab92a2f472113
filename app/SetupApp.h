#pragma once
#include "core/ExitStatus.h"
#include "framework/WinApp.h"

class CSetupApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  const AFX_MSGMAP* GetMessageMap() const override;
  // Ends the program with the status its run returned.
  int ExitInstance() override;

 private:
  ExitStatus m_exitStatus = kExitCompleted;
};
