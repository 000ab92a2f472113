#pragma once
// Runs a command line and returns what it wrote to its standard output.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

inline std::string RunAndCaptureOutput(const std::string& commandLine) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  UniqueHandle readEnd, writeEnd;
  if (!CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0)) return "<no pipe>";
  SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION info = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &info))
    return "<not started>";
  UniqueHandle process(info.hProcess), thread(info.hThread);
  writeEnd.Reset();  // our copy: the pipe ends when the child's does

  std::string output;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(readEnd.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) output.append(chunk, got);
  WaitForSingleObject(process.Get(), 30000);
  return output;
}
