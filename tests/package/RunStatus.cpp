// run_status.exe <program> [arguments...]: starts the rest of its own
// command line as it came, waits, and prints "status=N" with the whole
// exit status.
#include <windows.h>

#include <cstdio>

#include "sfx/CommandTail.h"

int main() {
  WideText commandLine(SkipProgramName(GetCommandLineW()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (commandLine.empty() ||
      !CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    std::printf("not started: error %lu\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  std::printf("status=%lu\n", status);
  return 0;
}
