#pragma once
// A symbolic link on the Linux side of the prefix, which Wine's Win32 calls
// follow as Windows follows a symbolic link or junction: the closest Wine
// comes to the links an attacker plants. Made by Debian's ln, which Wine
// starts as it starts a Windows program.
#include <windows.h>

#include <string>

#include "framework/Handles.h"

namespace unix_link_detail {

using UnixNameFn = char*(CDECL*)(LPCWSTR);

inline std::string UnixPathOf(const std::string& path) {
  // Wine's own export: the Unix path for a Windows one.
  const auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return std::string();
  std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  if (name == nullptr) return std::string();
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// ln -s, and the wait until the link leads to the existing target.
inline bool StartLn(const std::string& target, const std::string& link) {
  const std::string unixTarget = UnixPathOf(target);
  const std::string unixLink = UnixPathOf(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  std::string commandLine = "/bin/ln -s -n \"" + unixTarget + "\" \"" + unixLink + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA("Z:\\bin\\ln", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return false;
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  // Wine's handle of a Unix program never tells its end: the link does.
  for (int waited = 0; waited < 10000; waited += 20) {
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace unix_link_detail

// Makes `link` (a Windows path of ASCII names) a symbolic link to `target`,
// which need not exist; true when it is there within ten seconds.
inline bool MakeUnixLink(const std::string& target, const std::string& link) {
  // A link to a missing name is made to a file that goes again once the
  // link is seen: the calls here see no link that leads nowhere.
  const bool missing = GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES;
  if (missing) {
    const UniqueFile made(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (!made) return false;
  }
  const bool linked = unix_link_detail::StartLn(target, link);
  if (missing && !DeleteFileA(target.c_str())) return false;
  return linked;
}
