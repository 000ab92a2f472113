#include "uninstall/SelfRemoval.h"

#include <windows.h>
#include <process.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/Elevation.h"
#include "core/LoggedBox.h"
#include "core/OwnPath.h"
#include "core/PathExists.h"
#include "core/RestartOperations.h"
#include "core/SetupLog.h"
#include "framework/Handles.h"
#include "framework/ResourceString.h"
#include "res/resource.h"
#include "uninstall/FirstStageWait.h"
#include "uninstall/RemovalCopy.h"
#include "uninstall/RemovalPaths.h"
#include "uninstall/RemovalStageArguments.h"
#include "uninstall/RemovalStageTarget.h"
#include "uninstall/RemovalStatus.h"
#include "uninstall/UninstallRights.h"
#include "uninstall/UninstallRun.h"

namespace {

// The first stage ends right after it has started this copy; a machine
// under load may take a while to end it.
constexpr DWORD kFirstStageBoundMs = 30000;
// How long a waiting first stage gives the copy for the whole removal.
constexpr DWORD kRemovalBoundMs = 15 * 60 * 1000;
constexpr DWORD kReportPollMs = 50;

// The write end of the pipe that the copy reports its status through:
// inherited by the copy alone, since this stage keeps the read end to itself.
struct ReportPipe {
  UniqueHandle read;
  UniqueHandle write;
};

bool MakeReportPipe(ReportPipe& pipe) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  if (!CreatePipe(pipe.read.Receive(), pipe.write.Receive(), &inherited, 0)) return false;
  return SetHandleInformation(pipe.read.Get(), HANDLE_FLAG_INHERIT, 0) != FALSE;
}

// Starts the copy and lets it run on its own. The runtime's _execv would
// start it and end this process in one call, but it ends the process
// without the program's normal end, which leaves this process on the list
// of running instances: the caller ends the process itself instead. The
// copy's process handle comes back when the caller waits for it.
bool StartRemovalStage(const CSetupSettings& settings, const char* temporaryPath, const char* uninstallerPath,
                       HANDLE reportWrite, UniqueHandle* process) {
  const CString programArgument = QuoteIfBlank(temporaryPath);
  const CString pathArgument = QuoteIfBlank(uninstallerPath);
  const CString logArgument = QuoteIfBlank(settings.m_strLogPath);
  CString reportArgument;
  reportArgument.Format("%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(reportWrite)));
  const char* arguments[12] = {programArgument, "-delself", pathArgument};
  int count = 3;
  if (settings.m_bSilent) arguments[count++] = "-s";
  if (settings.m_bQuiet) arguments[count++] = "-quiet";
  if (!settings.m_strLogPath.IsEmpty()) {
    arguments[count++] = "-log";
    arguments[count++] = logArgument;
  }
  if (reportWrite != nullptr) {
    arguments[count++] = "-report";
    arguments[count++] = reportArgument;
  }
  arguments[count] = nullptr;
  // The copy writes through this stage's handle of the log: one file, and
  // nothing reopened by its name.
  HandOnSetupLog();
  const intptr_t started = _spawnv(_P_NOWAIT, temporaryPath, arguments);
  EndSetupLogHandOn();
  if (started == -1) return false;
  UniqueHandle handle(reinterpret_cast<HANDLE>(started));
  if (process != nullptr) *process = std::move(handle);
  return true;
}

// Waits, within its bound, for the copy's status. A copy that ends without
// one, or takes too long, is a failed removal.
ExitStatus WaitForRemovalReport(HANDLE reportRead, HANDLE copy) {
  const DWORD started = GetTickCount();
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(reportRead, nullptr, 0, nullptr, &available, nullptr)) {
      LogLine("The temporary copy ended without reporting the removal's status");
      return kExitInstallFailed;
    }
    DWORD status = 0, read = 0;
    if (available >= sizeof status) {
      if (ReadFile(reportRead, &status, sizeof status, &read, nullptr) && read == sizeof status) {
        LogFormat("The temporary copy reports status %lu", status);
        return static_cast<ExitStatus>(status);
      }
      return kExitInstallFailed;
    }
    if (GetTickCount() - started >= kRemovalBoundMs) {
      LogLine("The temporary copy did not report within its time: giving up waiting");
      return kExitInstallFailed;
    }
    WaitForSingleObject(copy, kReportPollMs);
  }
}

// The pipe handle the first stage named, if it is one.
UniqueHandle AdoptReportPipe(unsigned long long value) {
  if (value == 0) return UniqueHandle();
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
  if (GetFileType(handle) != FILE_TYPE_PIPE) return UniqueHandle();
  return UniqueHandle(handle);
}

void SendReport(UniqueHandle report, ExitStatus status) {
  const DWORD value = static_cast<DWORD>(status);
  DWORD written = 0;
  if (!WriteFile(report.Get(), &value, sizeof value, &written, nullptr))
    ReportFailure("report the status to the uninstaller", "pipe", GetLastError());
}

// An elevated first stage made the copy a folder of its own: it goes at
// the restart too, after the file (the renames run in their order).
void ScheduleOwnFolderDeletion(const CString& ownPath) {
  const int slash = ownPath.ReverseFind('\\');
  if (slash <= 0) return;
  const CString folder = ownPath.Left(slash);
  const CString name = folder.Mid(folder.ReverseFind('\\') + 1);
  if (name.Left(static_cast<int>(sizeof kRemovalCopyFolderPrefix - 1)) != kRemovalCopyFolderPrefix) return;
  if (TryScheduleDeleteAtRestart(folder))
    LogFormat("Own folder deleted at the next restart: %s", folder.GetString());
  else
    ReportFailure("schedule the deletion at the next restart", folder, GetLastError());
}

// The first stage's wait has deleted the file once it was free; else the
// delete is tried once more, to learn why it stays.
void DeleteUninstaller(const char* uninstallerPath) {
  if (!PathExists(uninstallerPath)) {
    LogFormat("File deleted: %s", uninstallerPath);
    return;
  }
  if (DeleteFileA(uninstallerPath))
    LogFormat("File deleted: %s", uninstallerPath);
  else
    ReportFailure("delete the uninstaller", uninstallerPath, GetLastError());
}

}  // namespace

void StartSelfRemoval(const CSetupSettings& settings) {
  CString programPath;
  if (!GetOwnProgramPath(programPath)) {
    ReportFailure("find the program's own path", "", GetLastError());
    return;
  }
  // Gone again, with its folder, unless it starts.
  CRemovalCopy removalCopy;
  if (!removalCopy.Make(programPath, IsProcessElevated())) return;
  const CString& temporaryPath = removalCopy.GetPath();

  // A script that changed into the install folder first would have this
  // stage, and the copy that inherits it, hold the folder as their current
  // one until the end: the folder could not be removed.
  if (!SetCurrentDirectoryA(removalCopy.GetFolder()))
    ReportFailure("leave the current folder for", removalCopy.GetFolder(), GetLastError());

  ReportPipe pipe;
  const bool wait = settings.m_bWait != 0;
  if (wait && !MakeReportPipe(pipe)) ReportFailure("make the report pipe", temporaryPath, GetLastError());

  UniqueHandle copy;
  RunRemovalCopyHook(temporaryPath);
  if (!StartRemovalStage(settings, temporaryPath, programPath, pipe.write.Get(), &copy)) {
    ReportFailure("start the temporary copy", temporaryPath, GetLastError());
    return;
  }
  removalCopy.Started();
  LogFormat("Temporary copy started: %s", temporaryPath.GetString());
  if (!wait || !pipe.read) {
    LogRunEnd(kExitCompleted);
    std::exit(kExitCompleted);
  }
  // Only the copy may hold the write end, so that its end shows here.
  pipe.write.Reset();
  LogLine("Waiting for the removal (-wait)");
  const ExitStatus status = WaitForRemovalReport(pipe.read.Get(), copy.Get());
  LogRunEnd(status);
  std::exit(status);
}

ExitStatus RunRemovalStage(const CSetupSettings& settings, const char* uninstallerPath,
                           unsigned long long reportPipe) {
  LogFormat("Removal stage for %s", uninstallerPath);
  CString ownPath;
  if (GetOwnProgramPath(ownPath)) {
    if (TryScheduleDeleteAtRestart(ownPath))
      LogFormat("Own file deleted at the next restart: %s", ownPath.GetString());
    else
      ReportFailure("schedule the deletion at the next restart", ownPath, GetLastError());
    ScheduleOwnFolderDeletion(ownPath);
  }

  CString installDir;
  if (!GetUninstallerFolder(uninstallerPath, installDir)) {
    LogLine("Not given the uninstaller's full path: nothing is removed");
    return kExitInstallFailed;
  }
  // A stage started by hand may name any folder.
  if (!IsOwnUninstaller(uninstallerPath)) {
    LogLine("Not an installation's own uninstaller: nothing is removed");
    return kExitInstallFailed;
  }
  // A copy started by hand meets the same refusal as the installed uninstaller.
  if (LacksRightsToUninstall(installDir)) {
    LogLine("An uninstall for all users needs administrator rights: nothing is removed");
    return RefuseUninstallWithoutRights(settings);
  }

  UniqueHandle report = AdoptReportPipe(reportPipe);
  if (!report) {
    // Rather than a fixed pause, which a loaded machine outlasts: the file
    // goes as soon as it is free, and the first stage's end is waited for.
    WaitForFirstStage(uninstallerPath, kFirstStageBoundMs);
    DeleteUninstaller(uninstallerPath);
    RunUninstall(installDir);
  } else {
    // The first stage waits for the status, so its file and folder go last:
    // until then they stay, and are no failure.
    SetSparedFailureSubject(uninstallerPath);
    const unsigned long failuresBefore = GetReportedFailureCount();
    RunUninstall(installDir);
    const ExitStatus status =
        DecideRemovalStatus(GetReportedFailureCount() != failuresBefore, installDir, uninstallerPath);
    LogFormat("Removal done but for the uninstaller and its folder: status %d", static_cast<int>(status));
    SendReport(std::move(report), status);
    WaitForFirstStage(uninstallerPath, kFirstStageBoundMs);
    DeleteUninstaller(uninstallerPath);
    SetCurrentDirectoryA("\\");
    if (RemoveDirectoryA(installDir))
      LogFormat("Folder removed: %s", installDir.GetString());
    else
      LogFormat("Folder kept: %s (error %lu)", installDir.GetString(), GetLastError());
  }

  if (!settings.m_bSilent)
    ShowLoggedBox(AfxLoadString(IDS_UNINSTALLED), nullptr, MB_OK | MB_ICONEXCLAMATION, false, IDOK);
  else
    LogLine("Closing message not shown (silent run)");
  return kExitCompleted;
}
