#include "app/SetupApp.h"

#include "app/CommandLine.h"
#include "app/ExitStatus.h"
#include "app/RunningCopies.h"
#include "app/SetupFlow.h"
#include "app/SetupSettings.h"
#include "framework/ComApartment.h"
#include "res/resource.h"
#include "uninstall/SelfRemoval.h"

CSetupApp theApp;

const AFX_MSGMAP* CSetupApp::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(ID_HELP, &CWinApp::OnHelp), {0, nullptr}};
  static const AFX_MSGMAP map = {CWinApp::GetMessageMap(), entries};
  return &map;
}

BOOL CSetupApp::InitInstance() {
  const int argc = AfxArgc();
  const char* const* argv = AfxArgv();

  SetupSettings.m_bSilent = ScanSilentFlag(argc, argv) ? 1 : 0;

  if (IsRemovalStageStart(argc, argv)) RunRemovalStage(argv[2]);

  // Strings, dialogs and bitmaps all come from the program file itself.
  HINSTANCE self = GetModuleHandleA(nullptr);
  m_hInstance = self;
  AfxSetResourceHandle(self);

  char title[128] = "";
  LoadStringA(self, IDS_TITLE, title, sizeof title);

  char modulePath[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
  modulePath[MAX_PATH - 1] = '\0';  // older Windows leaves a cut path unterminated
  const bool setupMode = IsSetupModeStart(argc, argv, modulePath);

  char question[256] = "";
  LoadStringA(self, IDS_CONFIRM_UNINSTALL, question, sizeof question);
  if (!setupMode && !SetupSettings.m_bSilent &&
      MessageBoxA(nullptr, question, title, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
    SetExitStatus(kExitUserStopped);
    return FALSE;
  }

  if (!CloseRunningCopies(setupMode)) {
    SetExitStatus(kExitUserStopped);
    return TRUE;
  }

  if (setupMode) {
    // The wizard's folder browser and the web pages opened through the shell
    // need this thread in a single-threaded apartment, from the start.
    const CComApartment apartment;
    const int result = RunSetupFlow();
    if (result != 0) SetExitStatus(kExitUserStopped);
    return result;
  }
  StartSelfRemoval();
  // Only a copy that could not be started comes back here.
  SetExitStatus(kExitInstallFailed);
  return FALSE;
}

int CSetupApp::ExitInstance() {
  CWinApp::ExitInstance();
  return GetExitStatus();
}
