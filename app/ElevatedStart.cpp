#include "app/ElevatedStart.h"

#include <shellapi.h>

#include "app/ElevatedArguments.h"
#include "app/RunningCopies.h"
#include "core/OwnPath.h"
#include "core/SetupLog.h"
#include "framework/Handles.h"
#include "framework/WinApp.h"

namespace {

ElevatedStartCall g_pfnStartCall = nullptr;

UniqueHandle g_elevatedSetup;

}  // namespace

void SetElevatedStartCall(ElevatedStartCall call) { g_pfnStartCall = call; }

bool StartElevatedSetup(const CSetupSettings& settings, const CString& chosenFolder, HWND owner) {
  CString program;
  if (!GetOwnProgramPath(program)) {
    ReportFailure("find the program's own path", "", GetLastError());
    return false;
  }
  const CString arguments = BuildElevatedArguments(AfxArgc(), AfxArgv(), chosenFolder);
  LogFormat("Asking Windows to start setup elevated: %s %s", program.GetString(), arguments.GetString());

  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // No message of the shell's own: a refusal is told by string 27.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = "runas";
  info.lpFile = program;
  info.lpParameters = arguments;
  info.lpDirectory = settings.m_strSourceDir;
  info.nShow = SW_SHOWNORMAL;

  // The new setup must not take this one, which waits for it, for a
  // running copy to close.
  LeaveInstanceList();
  const BOOL started = g_pfnStartCall != nullptr ? g_pfnStartCall(&info) : ShellExecuteExA(&info);
  const DWORD error = GetLastError();
  if (!started || info.hProcess == nullptr) {
    RejoinInstanceList();
    if (error == ERROR_CANCELLED)
      LogLine("The elevation prompt was declined");
    else
      ReportFailure("start setup elevated", program, error);
    return false;
  }
  g_elevatedSetup.Reset(info.hProcess);
  // Its wizard comes to the front, not behind this one's.
  AllowSetForegroundWindow(GetProcessId(info.hProcess));
  LogFormat("Setup started elevated, process %lu", GetProcessId(info.hProcess));
  return true;
}

ExitStatus WaitForElevatedSetup() {
  if (!g_elevatedSetup) return kExitInstallFailed;
  WaitForSingleObject(g_elevatedSetup.Get(), INFINITE);
  DWORD status = kExitInstallFailed;
  if (!GetExitCodeProcess(g_elevatedSetup.Get(), &status)) status = kExitInstallFailed;
  g_elevatedSetup.Reset();
  LogFormat("The elevated setup ended with status %lu", status);
  return static_cast<ExitStatus>(status);
}
