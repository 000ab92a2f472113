#include "uninstall/FirstStageWait.h"

#include <windows.h>
#include <tlhelp32.h>

#include "framework/Handles.h"

namespace {

constexpr DWORD kPollMs = 50;
// A process that has ended may hold its program file a moment longer.
constexpr DWORD kAfterEndMs = 2000;

ULONGLONG CreationTime(HANDLE process) {
  FILETIME created = {}, exited = {}, kernel = {}, user = {};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

DWORD FindParentId() {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot || snapshot.Get() == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  const DWORD ownId = GetCurrentProcessId();
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
    if (entry.th32ProcessID == ownId) return entry.th32ParentProcessID;
  return 0;
}

// The process that started this one, to wait on: null when it has ended.
// A process id is reused once its process is gone, so a process of that id
// made after this one is not the parent.
UniqueHandle OpenParent() {
  const DWORD parentId = FindParentId();
  if (parentId == 0) return UniqueHandle();
  UniqueHandle parent(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, parentId));
  if (!parent) return UniqueHandle();
  const ULONGLONG parentCreated = CreationTime(parent.Get());
  if (parentCreated == 0 || parentCreated > CreationTime(GetCurrentProcess())) return UniqueHandle();
  return parent;
}

// The first stage's file is free once it can be deleted; a file that is not
// there holds nothing up either.
bool IsUninstallerGone(const char* uninstallerPath) {
  if (DeleteFileA(uninstallerPath)) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

void WaitForFirstStage(const char* uninstallerPath, unsigned long boundMs) {
  UniqueHandle parent = OpenParent();
  const DWORD started = GetTickCount();
  DWORD deadlineMs = boundMs;
  while (!IsUninstallerGone(uninstallerPath)) {
    const DWORD elapsed = GetTickCount() - started;
    if (elapsed >= deadlineMs) return;
    if (parent && WaitForSingleObject(parent.Get(), 0) == WAIT_OBJECT_0) {
      // Ended: its file is let go of at once or a moment later.
      parent.Reset();
      if (elapsed + kAfterEndMs < deadlineMs) deadlineMs = elapsed + kAfterEndMs;
    }
    Sleep(kPollMs);
  }
}
