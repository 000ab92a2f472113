#pragma once
// The uninstaller's temporary copy as the end-to-end tests find it: a
// process that the installed uninstaller started, with a program file from
// the temporary folder, watched until it ends and its message answered.
#include <windows.h>

#include <string>

#include "framework/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/ProcessList.h"

namespace uninstall_e2e {

// The process that another one started, found by its parent and by the
// start of its program file's name; ended if a failed test leaves it.
class CChildProcess {
 public:
  ~CChildProcess() {
    if (m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(m_process.Get(), 1);
      WaitForSingleObject(m_process.Get(), 5000);
    }
  }
  bool Find(DWORD parentId, const char* namePrefix, DWORD timeoutMs) {
    return WaitUntil(timeoutMs, [&] { return FindOnce(parentId, namePrefix); });
  }
  DWORD GetId() const { return m_nId; }
  const std::string& GetName() const { return m_strName; }
  bool WaitForExit(DWORD timeoutMs) const {
    return m_process && WaitForSingleObject(m_process.Get(), timeoutMs) == WAIT_OBJECT_0;
  }
  DWORD GetExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process.Get(), &code);
    return code;
  }

 private:
  bool FindOnce(DWORD parentId, const char* namePrefix) {
    const int prefixLength = lstrlenA(namePrefix);
    for (const RunningProcess& process : ListProcesses()) {
      if (process.m_nParentId != parentId) continue;
      if (process.m_strExeFile.Left(prefixLength).CompareNoCase(namePrefix) != 0) continue;
      m_process.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, process.m_nId));
      if (!m_process) return false;
      m_nId = process.m_nId;
      m_strName = process.m_strExeFile.Str();
      return true;
    }
    return false;
  }

  UniqueHandle m_process;
  DWORD m_nId = 0;
  std::string m_strName;
};

// The shown message boxes of a process that may have been found rather
// than started: the first one that appears, or null when none came in time.
inline HWND WaitForBoxOf(DWORD processId, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(timeoutMs, [&] {
    for (HWND box : FindMessageBoxes(processId))
      if (IsWindowVisible(box)) {
        found = box;
        return true;
      }
    return false;
  });
  return found;
}

}  // namespace uninstall_e2e
