// run_status.exe <program> [arguments...]: starts the rest of its own
// command line as it came, waits, and prints "status=N" with the whole
// exit status. TSL_RUN_TEMP, when set, becomes the program's TEMP and TMP
// (Wine sets those itself, over what a Linux shell passes).
// A program that has not ended after 110 s (a message box
// nobody answers) is ended, and "status=timed out" printed: the package
// tests' own limit for a Windows program is 120 s.
#include <windows.h>

#include <cstdio>

#include "sfx/CommandTail.h"

int main() {
  wchar_t temp[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"TSL_RUN_TEMP", temp, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    SetEnvironmentVariableW(L"TEMP", temp);
    SetEnvironmentVariableW(L"TMP", temp);
  }
  WideText commandLine(SkipProgramName(GetCommandLineW()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (commandLine.empty() ||
      !CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    std::printf("not started: error %lu\n", GetLastError());
    return 2;
  }
  if (WaitForSingleObject(started.hProcess, 110000) != WAIT_OBJECT_0) {
    TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    std::printf("status=timed out\n");
    return 3;
  }
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  std::printf("status=%lu\n", status);
  return 0;
}
