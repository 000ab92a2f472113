#pragma once
// A folder link where Wine can make none: Wine 8 answers CreateSymbolicLink
// with success and makes nothing, and has no junctions. A unix symbolic link
// in the prefix is one for every Win32 call (paths through it reach the
// target, an open handle's final path names the target), so the tests make
// one with /bin/ln, started as Wine starts a unix program.
#include <windows.h>

#include <string>

#include "tests/support/WidePath.h"

// The unix path of an existing Windows path; empty outside Wine.
inline std::string UnixPathOf(const std::string& path) {
  using UnixNameCall = char*(CDECL*)(const WCHAR*);
  const auto unixName = reinterpret_cast<UnixNameCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return std::string();
  char* name = unixName(WidePathOf(path).c_str());
  if (name == nullptr) return std::string();
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Makes `link` (not there yet; its folder is) a link to the folder `target`.
inline bool MakeUnixFolderLink(const std::string& link, const std::string& target) {
  const size_t slash = link.rfind('\\');
  if (slash == std::string::npos) return false;
  const std::string unixTarget = UnixPathOf(target);
  const std::string unixFolder = UnixPathOf(link.substr(0, slash));
  if (unixTarget.empty() || unixFolder.empty()) return false;
  std::string command = "Z:\\bin\\ln -s \"" + unixTarget + "\" \"" + unixFolder + "/" + link.substr(slash + 1) + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA("Z:\\bin\\ln", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  // Wine tells of a unix process's end late: its result shows in the file
  // system first.
  bool made = false;
  for (int i = 0; i < 400 && !made; ++i) {
    const DWORD attributes = GetFileAttributesA(link.c_str());
    made = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!made) Sleep(25);
  }
  CloseHandle(process.hProcess);
  return made;
}
