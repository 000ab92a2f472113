#include "app/SetupApp.h"

#include "app/CommandLine.h"
#include "app/RunningCopies.h"
#include "app/SetupFlow.h"
#include "core/LoggedBox.h"
#include "core/OwnPath.h"
#include "core/SetupLog.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "res/resource.h"
#include "uninstall/RemovalStageArguments.h"
#include "uninstall/SelfRemoval.h"
#include "uninstall/UninstallRights.h"

CSetupApp theApp;

namespace {

// "-log <file>": the run log, by its full path, since the uninstaller hands
// it on to its temporary copy and setup changes its current folder. A file
// that cannot be opened leaves the run without a log, and nothing else.
void StartRunLog(CSetupSettings& settings, int argc, const char* const* argv, LogRole role) {
  const char* path = FindLogOption(argc, argv);
  if (path == nullptr) return;
  char full[MAX_PATH] = "";
  const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  settings.m_strLogPath = length > 0 && length < sizeof full ? full : path;
  if (!OpenSetupLog(settings.m_strLogPath, role)) return;
  LogRunHeader();
}

}  // namespace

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
  settings.m_bQuiet = HasQuietOption(argc, argv) ? 1 : 0;

  if (IsRemovalStageStart(argc, argv)) {
    StartRunLog(settings, argc, argv, LogRole::kRemovalStage);
    m_exitStatus = RunRemovalStage(settings, argv[2], FindReportPipeOption(argc, argv));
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
  settings.m_bWait = !setupMode && (settings.m_bQuiet || HasWaitOption(argc, argv)) ? 1 : 0;
  StartRunLog(settings, argc, argv, setupMode ? LogRole::kSetup : LogRole::kUninstaller);

  // Before the question and before any running copy is ended: nothing of
  // the installation is touched.
  if (!setupMode && LacksRightsToUninstall()) {
    LogLine("An uninstall for all users needs administrator rights: nothing is removed");
    m_exitStatus = RefuseUninstallWithoutRights(settings);
    return FALSE;
  }

  char question[256] = "";
  LoadStringA(self, IDS_CONFIRM_UNINSTALL, question, sizeof question);
  if (!setupMode && !settings.m_bSilent &&
      ShowLoggedBox(question, title, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, false, IDNO) != IDYES) {
    LogLine("The uninstall was declined");
    m_exitStatus = kExitUserStopped;
    return FALSE;
  }

  if (!CloseRunningCopies(setupMode)) {
    LogLine("The running copies were not let close: setup stops");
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
  LogRunEnd(m_exitStatus);
  return m_exitStatus;
}
