#include "core/SetupLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "core/Elevation.h"
#include "core/FileVersion.h"
#include "core/OwnPath.h"
#include "core/SystemPaths.h"
#include "core/Wow64.h"
#include "framework/Handles.h"
#include "framework/RunLogFile.h"

namespace {

struct LogState {
  UniqueFile file;
  LogRole role = LogRole::kSetup;
  unsigned long failures = 0;
  CString spared;
  bool handedOn = false;
  CString redirectionTrust = "not asked (not elevated)";
};

LogState& State() {
  static LogState state;
  return state;
}

void WriteLine(const char* text) {
  LogState& state = State();
  if (!state.file) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const LogTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  const CString line = FormatLogLine(time, state.role, text);
  // Opened for appending only: each line lands whole at the end, also when
  // the other stage of the uninstaller writes through the same handle.
  DWORD written = 0;
  WriteFile(state.file.Get(), line.GetString(), static_cast<DWORD>(line.GetLength()), &written, nullptr);
}

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

// GetVersionEx answers what the manifest lets it; ntdll tells the truth.
CString DescribeWindows() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto getVersion =
      ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  CString text;
  if (getVersion == nullptr || getVersion(&info) != 0) return "Windows (version unknown)";
  text.Format("Windows %lu.%lu.%lu", info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
  return text;
}

}  // namespace

bool OpenSetupLog(const char* path, LogRole role) {
  LogState& state = State();
  state.role = role;
  state.file.Reset();
  // The path as Windows gave it to the program, in its code page.
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return false;
  std::vector<wchar_t> widePath(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, path, -1, widePath.data(), length);
  const bool elevated = IsProcessElevated();
  state.file = TakeHandedOnRunLog(widePath.data(), elevated);
  state.handedOn = state.file.IsValid();
  if (!state.handedOn) state.file = OpenRunLogFile(widePath.data(), elevated, nullptr);
  return state.file.IsValid();
}

void HandOnSetupLog() { HandOnRunLog(State().file.Get()); }

void EndSetupLogHandOn() { EndRunLogHandOn(State().file.Get()); }

void NoteRedirectionTrust(const char* answer) { State().redirectionTrust = answer; }

bool IsSetupLogOpen() { return State().file.IsValid(); }

void CloseSetupLog() { State().file.Reset(); }

void LogLine(const char* text) { WriteLine(text); }

void LogFormat(const char* format, ...) {
  if (!IsSetupLogOpen()) return;
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);
  va_end(args);
  WriteLine(text);
}

CString GetErrorText(unsigned long error) {
  char buffer[512] = "";
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      buffer, sizeof buffer, nullptr);
  CString text(buffer, static_cast<int>(length < sizeof buffer ? length : 0));
  while (!text.IsEmpty() && static_cast<unsigned char>(text.GetAt(text.GetLength() - 1)) <= ' ')
    text = text.Left(text.GetLength() - 1);
  return text;
}

void ReportFailure(const char* step, const char* subject, unsigned long error) {
  LogState& state = State();
  const bool spared = !state.spared.IsEmpty() && subject != nullptr && state.spared.CompareNoCase(subject) == 0;
  if (!spared) ++state.failures;
  if (!IsSetupLogOpen()) return;
  if (spared) {
    LogFormat("Left until the uninstaller has ended: %s (error %lu)", subject, error);
    return;
  }
  WriteLine(FormatFailure(step, subject, error, GetErrorText(error)));
}

unsigned long GetReportedFailureCount() { return State().failures; }

void SetSparedFailureSubject(const char* subject) { State().spared = subject != nullptr ? subject : ""; }

void LogRunHeader() {
  if (!IsSetupLogOpen()) return;
  CString ownPath;
  GetOwnProgramPath(ownPath);
  LogFormat("==== Tessaly 6 setup program %s, %s", FormatVersion(ReadFileVersion(ownPath)).GetString(),
            GetLogRoleName(State().role));
  LogFormat("Command line: %s", GetCommandLineA());
  LogFormat("%s, %s-bit", DescribeWindows().GetString(), IsWow64() ? "64" : "32");
  // Without it the 32-bit build takes any Windows for a 32-bit one.
  LogFormat("IsWow64Process: %s", IsWow64ProcessEntry() != nullptr ? "found" : "not found");
  LogFormat("Elevated: %s", IsProcessElevated() ? "yes" : "no");
  LogFormat("Redirection trust policy: %s", State().redirectionTrust.GetString());
  LogFormat("Run log: %s", State().handedOn ? "handed on by the stage before" : "opened by its name");
  LogFormat("Setup folder: %s", GetModuleDir().GetString());
  const char* archive = std::getenv("sfxname");
  LogFormat("sfxname: %s", archive != nullptr ? archive : "(not set)");
}

void LogRunEnd(int status) {
  LogFormat("==== Exit status %d: %s", status, DescribeExitStatus(status));
}
