#include "tests/e2e/TestProcess.h"

#include <vector>

namespace {
// How long an ended test waits for the process it had to end.
constexpr DWORD kTerminateWaitMs = 5000;
}  // namespace

CTestProcess::~CTestProcess() { Terminate(); }

bool CTestProcess::Start(const CString& program, const CString& arguments, const CString& folder) {
  CString commandLine = "\"" + program + "\"";
  if (!arguments.IsEmpty()) commandLine += " " + arguments;
  // CreateProcessA may write into the command line.
  std::vector<char> buffer(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  const BOOL started = CreateProcessA(program, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      folder.IsEmpty() ? nullptr : folder.GetString(), &startup, &info);
  return TakeStarted(started, info);
}

bool CTestProcess::StartWide(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  const BOOL started =
      CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  return TakeStarted(started, info);
}

bool CTestProcess::Adopt(DWORD id) {
  m_process.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, id));
  m_nId = m_process ? id : 0;
  return m_process.IsValid();
}

bool CTestProcess::TakeStarted(BOOL started, const PROCESS_INFORMATION& info) {
  if (!started) {
    m_nStartError = GetLastError();
    return false;
  }
  const UniqueHandle thread(info.hThread);
  m_process.Reset(info.hProcess);
  m_nId = info.dwProcessId;
  m_nStartError = 0;
  return true;
}

bool CTestProcess::IsRunning() const {
  return m_process && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

bool CTestProcess::WaitForExit(DWORD timeoutMs) {
  return m_process && WaitForSingleObject(m_process.Get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD CTestProcess::GetExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (m_process) GetExitCodeProcess(m_process.Get(), &code);
  return code;
}

void CTestProcess::Terminate() {
  if (!IsRunning()) return;
  TerminateProcess(m_process.Get(), 255);
  WaitForSingleObject(m_process.Get(), kTerminateWaitMs);
}
