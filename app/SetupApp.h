#pragma once
#include "core/ExitStatus.h"
#include "core/SetupSettings.h"
#include "framework/WinApp.h"

class CSetupApp : public CWinApp {
 public:
  // Runs the role the command line and the program's name choose.
  BOOL InitInstance() override;
  const AFX_MSGMAP* GetMessageMap() const override;
  // Ends the program with the status its run returned.
  int ExitInstance() override;

 private:
  ExitStatus RunSetup(int argc, const char* const* argv);
  ExitStatus RunUninstaller(int argc, const char* const* argv);
  ExitStatus RunRemovalStageCopy(int argc, const char* const* argv);

  // The process's one settings record: every step gets it from here.
  CSetupSettings m_settings;
  ExitStatus m_exitStatus = kExitCompleted;
};
