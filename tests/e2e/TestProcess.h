#pragma once
// A program started as a person would start it: its own path as the first
// word of the command line, in a given current folder. A process still
// running when the object goes (a failed test) is ended, so nothing stays.
#include <windows.h>

#include <string>

#include "framework/Handles.h"
#include "framework/String.h"

class CTestProcess {
 public:
  CTestProcess() = default;
  ~CTestProcess();
  CTestProcess(const CTestProcess&) = delete;
  CTestProcess& operator=(const CTestProcess&) = delete;

  // `arguments` follows the quoted program path on the command line.
  bool Start(const CString& program, const CString& arguments, const CString& folder);
  // The same by wide path, for a folder whose name the code page cannot spell.
  bool StartWide(const std::wstring& program, const std::wstring& arguments);
  DWORD GetStartError() const { return m_nStartError; }
  // A process that another one started, taken over by its id.
  bool Adopt(DWORD id);

  DWORD GetId() const { return m_nId; }
  HANDLE GetHandle() const { return m_process.Get(); }
  bool IsRunning() const;

  // True when the process ended in time; then GetExitCode tells its status.
  bool WaitForExit(DWORD timeoutMs);
  DWORD GetExitCode() const;

  void Terminate();

 private:
  // Owns what CreateProcess gave, or keeps its error; `started` is its result.
  bool TakeStarted(BOOL started, const PROCESS_INFORMATION& info);

  UniqueHandle m_process;
  DWORD m_nId = 0;
  DWORD m_nStartError = 0;
};
