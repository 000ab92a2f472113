#include "app/SetupApp.h"

#include "app/CommandLine.h"
#include "app/RunningCopies.h"
#include "app/SetupFlow.h"
#include "core/OwnPath.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "res/resource.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallRights.h"

CSetupApp theApp;

const AFX_MSGMAP* CSetupApp::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(ID_HELP, &CWinApp::OnHelp), {0, nullptr}};
  static const AFX_MSGMAP map = {CWinApp::GetMessageMap(), entries};
  return &map;
}

BOOL CSetupApp::InitInstance() {
  const int argc = AfxArgc();
  const char* const* argv = AfxArgv();
  CSetupSettings& settings = SetupSettings;

  settings.m_bSilent = ScanSilentFlag(argc, argv) ? 1 : 0;

  if (IsRemovalStageStart(argc, argv)) {
    m_exitStatus = RunRemovalStage(settings, argv[2]);
    return FALSE;
  }

  // Strings, dialogs and bitmaps all come from the program file itself.
  HINSTANCE self = GetModuleHandleA(nullptr);
  m_hInstance = self;
  AfxSetResourceHandle(self);

  char title[128] = "";
  LoadStringA(self, IDS_TITLE, title, sizeof title);

  CString modulePath;
  GetOwnProgramPath(modulePath);
  const bool setupMode = IsSetupModeStart(argc, argv, modulePath);

  // Before the question and before any running copy is ended: nothing of
  // the installation is touched.
  if (!setupMode && LacksRightsToUninstall()) {
    m_exitStatus = RefuseUninstallWithoutRights(settings);
    return FALSE;
  }

  char question[256] = "";
  LoadStringA(self, IDS_CONFIRM_UNINSTALL, question, sizeof question);
  if (!setupMode && !settings.m_bSilent &&
      MessageBoxA(nullptr, question, title, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
    m_exitStatus = kExitUserStopped;
    return FALSE;
  }

  if (!CloseRunningCopies(setupMode)) {
    m_exitStatus = kExitUserStopped;
    return FALSE;
  }

  if (setupMode) {
    // The wizard's folder browser and the web pages opened through the shell
    // need this thread in a single-threaded apartment, from the start.
    const CComApartment apartment;
    m_exitStatus = RunSetupFlow(settings);
    return FALSE;
  }
  StartSelfRemoval(settings);
  // Only a copy that could not be started comes back here.
  m_exitStatus = kExitInstallFailed;
  return FALSE;
}

int CSetupApp::ExitInstance() {
  CWinApp::ExitInstance();
  return m_exitStatus;
}
