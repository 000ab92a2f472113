#pragma once
// Folders, files, held files and running programs for the tests of file
// placement; the delayed file operations that Windows keeps until its next
// start are read through tests/support/DelayedOperations.h.
#include <windows.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/InstallOutcome.h"
#include "core/WindowsFamily.h"
#include "framework/Handles.h"
#include "install/FilePlacement.h"
#include "tests/support/DelayedOperations.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"

inline void PrintTo(Placement placement, std::ostream* out) {
  *out << (placement == Placement::kPlaced ? "kPlaced" : placement == Placement::kAfterRestart ? "kAfterRestart" : "kFailed");
}

// Opened without any sharing: the file can be neither deleted nor renamed.
inline UniqueFile HoldWithoutSharing(const std::string& path) {
  return UniqueFile(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// A program started from a given file and ended when the object goes.
class CRunningProgram {
 public:
  CRunningProgram() = default;
  ~CRunningProgram() { End(); }
  CRunningProgram(const CRunningProgram&) = delete;
  CRunningProgram& operator=(const CRunningProgram&) = delete;

  bool Start(const std::string& program) {
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
      return false;
    m_process.Reset(info.hProcess);
    CloseHandle(info.hThread);
    WaitForInputIdle(m_process.Get(), 10000);
    return WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
  }
  void End() {
    if (!m_process) return;
    TerminateProcess(m_process.Get(), 0);
    WaitForSingleObject(m_process.Get(), 10000);
    m_process.Reset();
  }

 private:
  UniqueHandle m_process;
};

// Runs a program with its arguments and waits for its end; its exit code, or
// -1 when it did not start or end in time.
inline long RunAndWait(const std::string& commandLine, DWORD timeoutMs) {
  std::string line = commandLine;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return -1;
  UniqueHandle process(info.hProcess), thread(info.hThread);
  if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return static_cast<long>(code);
}

// The program sees the given family of Windows while the object lives.
class CWindowsFamily {
 public:
  explicit CWindowsFamily(bool bWindows9x) {
    SetWindows9xAnswer(bWindows9x ? +[] { return true; } : +[] { return false; });
  }
  ~CWindowsFamily() { SetWindows9xAnswer(nullptr); }
  CWindowsFamily(const CWindowsFamily&) = delete;
  CWindowsFamily& operator=(const CWindowsFamily&) = delete;
};

// A disk with room for so many more bytes: copies fill it, and the copy that
// meets it full breaks off part way with ERROR_DISK_FULL, its partial file
// left as a full disk leaves one. CopyFileA copies again when the object goes.
class CDiskWithRoom {
 public:
  explicit CDiskWithRoom(size_t bytes) {
    Room() = bytes;
    Partials().clear();
    SetFileCopier(&Copy);
  }
  ~CDiskWithRoom() { SetFileCopier(nullptr); }
  CDiskWithRoom(const CDiskWithRoom&) = delete;
  CDiskWithRoom& operator=(const CDiskWithRoom&) = delete;

  // Where copies broke off, in their order.
  static std::vector<std::string>& Partials() {
    static std::vector<std::string> partials;
    return partials;
  }

 private:
  static size_t& Room() {
    static size_t room = 0;
    return room;
  }
  static BOOL Copy(const char* sourcePath, const char* targetPath) {
    UniqueFile source(CreateFileA(sourcePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!source) return FALSE;
    const std::string bytes = ReadFileBytes(sourcePath);
    if (bytes.size() <= Room()) {
      Room() -= bytes.size();
      return WriteFileBytes(targetPath, bytes) ? TRUE : FALSE;
    }
    WriteFileBytes(targetPath, bytes.substr(0, Room()));
    Room() = 0;
    Partials().push_back(targetPath);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
};

// Names in the folder (not below it) that no placement may leave behind: its
// new copies under names of their own.
inline std::vector<std::string> NewCopiesLeftIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA match;
  UniqueFind search(FindFirstFileA((folder + "\\~tslnew.tmp").c_str(), &match));
  if (!search) return names;
  do names.push_back(match.cFileName);
  while (FindNextFileA(search.Get(), &match));
  return names;
}
