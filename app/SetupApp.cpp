#include "app/SetupApp.h"

#include "app/CommandLine.h"
#include "app/RunningCopies.h"
#include "app/SetupFlow.h"
#include "core/Elevation.h"
#include "core/FullPath.h"
#include "core/LoggedBox.h"
#include "core/OwnPath.h"
#include "core/PackageFolder.h"
#include "core/SetupLog.h"
#include "core/SystemPaths.h"
#include "framework/ComApartment.h"
#include "framework/RedirectionTrust.h"
#include "framework/ResourceString.h"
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
  CString full;
  settings.m_strLogPath = GetFullPath(path, full) ? full : CString(path);
  if (!OpenSetupLog(settings.m_strLogPath, role)) return;
  LogRunHeader();
}

// Strings, dialogs and bitmaps all come from the program file itself.
void UseOwnResources() {
  HINSTANCE self = GetModuleHandleA(nullptr);
  AfxGetApp()->m_hInstance = self;
  AfxSetResourceHandle(self);
}

bool UserConfirmsUninstall() {
  const CString title = LoadStringInto(IDS_TITLE, 128);
  const CString question = LoadStringInto(IDS_CONFIRM_UNINSTALL, 256);
  return ShowLoggedBox(question, title, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, false, IDNO) == IDYES;
}

ExitStatus StopForRunningCopies() {
  LogLine("The running copies were not let close: setup stops");
  return kExitUserStopped;
}

// "-noclose" met a running copy: nothing was ended, nothing changed. Someone
// at the screen is told to close it; a silent run tells by its status alone.
ExitStatus StopForRunningCopiesLeftOpen(const CSetupSettings& settings) {
  LogLine("A running copy is left open (-noclose): setup stops; nothing was changed");
  const CString text = AfxLoadString(IDS_SETUP_ABORTED);
  if (settings.m_bSilent)
    LogBoxNotShown(text);
  else
    ShowLoggedBox(text, LoadStringInto(IDS_TITLE, 128), MB_OK | MB_ICONINFORMATION, false, IDOK);
  return kExitRunningCopiesLeftOpen;
}

ExitStatus EndRunningCopies(const CSetupSettings& settings) {
  switch (CloseRunningCopies(true)) {
    case RunningCopiesOutcome::kGoOn:
      break;
    case RunningCopiesOutcome::kDeclined:
      return StopForRunningCopies();
    case RunningCopiesOutcome::kLeftRunning:
      return StopForRunningCopiesLeftOpen(settings);
  }
  return kExitCompleted;
}

}  // namespace

const AFX_MSGMAP* CSetupApp::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(ID_HELP, &CWinApp::OnHelp), {0, nullptr}};
  static const AFX_MSGMAP map = {CWinApp::GetMessageMap(), entries};
  return &map;
}

BOOL CSetupApp::InitInstance() {
  // Before any file is opened: an elevated run follows no junction that a
  // user without its rights made.
  if (IsProcessElevated()) NoteRedirectionTrust(DescribeRedirectionTrust(TurnOnRedirectionTrust()));
  const int argc = AfxArgc();
  const char* const* argv = AfxArgv();
  m_settings.m_bSilent = ScanSilentFlag(argc, argv) ? 1 : 0;
  m_settings.m_bQuiet = HasQuietOption(argc, argv) ? 1 : 0;
  m_settings.m_bOwnPackageFolder = IsOwnPackageFolder(GetModuleDir()) ? 1 : 0;

  CString modulePath;
  GetOwnProgramPath(modulePath);
  switch (ChooseRole(argc, argv, modulePath)) {
    case Role::kSetup:
      m_exitStatus = RunSetup(argc, argv);
      break;
    case Role::kUninstaller:
      m_exitStatus = RunUninstaller(argc, argv);
      break;
    case Role::kRemovalStage:
      m_exitStatus = RunRemovalStageCopy(argc, argv);
      break;
  }
  return FALSE;  // no message loop: the role has run
}

ExitStatus CSetupApp::RunSetup(int argc, const char* const* argv) {
  UseOwnResources();
  StartRunLog(m_settings, argc, argv, LogRole::kSetup);
  // The wizard's pages come after the running copies' question, as ever; a
  // silent run ends them only once it is refused for none of the reasons
  // that need no change (rights, the folder's write probe, the space).
  if (!m_settings.m_bSilent) {
    const ExitStatus status = EndRunningCopies(m_settings);
    if (status != kExitCompleted) return status;
  }
  // The wizard's folder browser, the shortcuts and the web pages opened
  // through the shell need this thread in a single-threaded apartment, from
  // the start.
  const CComApartment apartment;
  return RunSetupFlow(m_settings, m_settings.m_bSilent ? EndRunningCopies : nullptr);
}

ExitStatus CSetupApp::RunUninstaller(int argc, const char* const* argv) {
  UseOwnResources();
  m_settings.m_bWait = m_settings.m_bQuiet || HasWaitOption(argc, argv) ? 1 : 0;
  StartRunLog(m_settings, argc, argv, LogRole::kUninstaller);

  // Before the question and before any running copy is ended: nothing of
  // the installation is touched.
  if (LacksRightsToUninstall(GetModuleDir())) {
    LogLine("An uninstall for all users needs administrator rights: nothing is removed");
    return RefuseUninstallWithoutRights(m_settings);
  }
  if (!m_settings.m_bSilent && !UserConfirmsUninstall()) {
    LogLine("The uninstall was declined");
    return kExitUserStopped;
  }
  if (CloseRunningCopies(false) != RunningCopiesOutcome::kGoOn) return StopForRunningCopies();

  StartSelfRemoval(m_settings);
  // Only a copy that could not be started comes back here.
  return kExitInstallFailed;
}

ExitStatus CSetupApp::RunRemovalStageCopy(int argc, const char* const* argv) {
  StartRunLog(m_settings, argc, argv, LogRole::kRemovalStage);
  return RunRemovalStage(m_settings, argv[2], FindReportPipeOption(argc, argv));
}

int CSetupApp::ExitInstance() {
  CWinApp::ExitInstance();
  LogRunEnd(m_exitStatus);
  return m_exitStatus;
}
