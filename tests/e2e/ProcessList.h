#pragma once
// The processes running in this Wine session, as a snapshot of the moment.
#include <windows.h>

#include <vector>

#include "framework/String.h"

struct RunningProcess {
  DWORD m_nId = 0;
  DWORD m_nParentId = 0;
  CString m_strExeFile;  // the program file's name, without its folder
};

std::vector<RunningProcess> ListProcesses();

// Holds every thread of a process still while it lives, so that the test
// reads one moment of it; the threads go on when the object goes.
class CProcessPause {
 public:
  explicit CProcessPause(DWORD processId);
  ~CProcessPause();
  CProcessPause(const CProcessPause&) = delete;
  CProcessPause& operator=(const CProcessPause&) = delete;
  // False when no thread could be held.
  bool IsHeld() const { return !m_threads.empty(); }

 private:
  std::vector<HANDLE> m_threads;
};
