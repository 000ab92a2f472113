#include "tests/e2e/ProcessList.h"

#include <tlhelp32.h>

#include "framework/Handles.h"

std::vector<RunningProcess> ListProcesses() {
  std::vector<RunningProcess> processes;
  // A failed snapshot is INVALID_HANDLE_VALUE, as a failed CreateFile is.
  UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return processes;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
    processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  return processes;
}
