#include "uninstall/SelfRemoval.h"

#include <windows.h>
#include <process.h>

#include <cstdint>
#include <cstdlib>

#include "core/OwnPath.h"
#include "core/RestartOperations.h"
#include "framework/Handles.h"
#include "framework/MessageBox.h"
#include "res/resource.h"
#include "uninstall/FirstStageWait.h"
#include "uninstall/RemovalPaths.h"
#include "uninstall/RemovalStageArguments.h"
#include "uninstall/UninstallRights.h"
#include "uninstall/UninstallRun.h"

namespace {

// The first stage ends right after it has started this copy; a machine
// under load may take a while to end it.
constexpr DWORD kFirstStageBoundMs = 30000;

bool GetTemporaryFolder(char (&folder)[kPathBufferSize]) {
  const DWORD length = GetTempPathA(kPathBufferSize, folder);
  return length != 0 && length < kPathBufferSize;
}

// Starts the copy and lets it run on its own. The runtime's _execv would
// start it and end this process in one call, but it ends the process
// without the program's normal end, which leaves this process on the list
// of running instances: the caller ends the process itself instead.
bool StartRemovalStage(bool silent, const char* temporaryPath, const char* uninstallerPath) {
  const CString programArgument = QuoteIfBlank(temporaryPath);
  const CString pathArgument = QuoteIfBlank(uninstallerPath);
  const char* arguments[] = {programArgument, "-delself", pathArgument, nullptr, nullptr};
  if (silent) arguments[3] = "-s";
  const intptr_t started = _spawnv(_P_NOWAIT, temporaryPath, arguments);
  if (started == -1) return false;
  // Nothing here waits for the copy: its handle goes at once.
  UniqueHandle(reinterpret_cast<HANDLE>(started)).Reset();
  return true;
}

}  // namespace

void StartSelfRemoval(const CSetupSettings& settings) {
  char temporaryFolder[kPathBufferSize] = "";
  if (!GetTemporaryFolder(temporaryFolder)) return;
  char temporaryPath[kPathBufferSize] = "";
  if (GetTempFileNameA(temporaryFolder, "uni", 0, temporaryPath) == 0) return;

  CString programPath;
  if (GetOwnProgramPath(programPath) && CopyFileA(programPath, temporaryPath, FALSE) &&
      StartRemovalStage(settings.m_bSilent != 0, temporaryPath, programPath))
    std::exit(kExitCompleted);

  // No copy runs: the file made for it is of no use to anyone.
  DeleteFileA(temporaryPath);
}

ExitStatus RunRemovalStage(const CSetupSettings& settings, const char* uninstallerPath) {
  CString ownPath;
  if (GetOwnProgramPath(ownPath)) ScheduleDeleteAtRestart(ownPath);

  CString installDir;
  if (!GetUninstallerFolder(uninstallerPath, installDir)) return kExitInstallFailed;
  // A copy started by hand meets the same refusal as the installed uninstaller.
  if (LacksRightsToUninstall()) return RefuseUninstallWithoutRights(settings);

  // Rather than a fixed pause, which a loaded machine outlasts: the file
  // goes as soon as it is free, and the first stage's end is waited for.
  WaitForFirstStage(uninstallerPath, kFirstStageBoundMs);
  DeleteFileA(uninstallerPath);
  RunUninstall(installDir);

  if (!settings.m_bSilent) AfxMessageBox(IDS_UNINSTALLED, MB_OK | MB_ICONEXCLAMATION);
  return kExitCompleted;
}
