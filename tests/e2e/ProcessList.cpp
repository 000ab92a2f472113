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

CProcessPause::CProcessPause(DWORD processId) {
  UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
      CloseHandle(thread);
      continue;
    }
    m_threads.push_back(thread);
  }
}

CProcessPause::~CProcessPause() {
  for (HANDLE thread : m_threads) {
    ResumeThread(thread);
    CloseHandle(thread);
  }
}
