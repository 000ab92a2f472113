#pragma once
// Another user's profile as Windows has it while that user is signed in: a
// hive of its own loaded under HKEY_USERS\<SID>, and the profile folder
// recorded for the SID in ProfileList. Made from an empty key saved to a
// file, unloaded and unrecorded again at the end.
#include <windows.h>

#include <string>

#include "framework/Handles.h"

class CLoadedProfile {
 public:
  static constexpr const char* kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
  static constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

  // The hive file goes to hiveFile, which must not exist; the profile's
  // folder is recorded as profileFolder.
  CLoadedProfile(const std::string& sid, const std::string& hiveFile, const std::string& profileFolder)
      : m_sid(sid) {
    // Saving and loading hives needs these, as on Windows.
    if (!EnablePrivilege("SeBackupPrivilege") || !EnablePrivilege("SeRestorePrivilege")) return;
    const std::string scratchKey = "Software\\Tessaly test hive " + std::to_string(GetCurrentProcessId());
    {
      UniqueRegKey empty;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, scratchKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          empty.Receive(), nullptr) != ERROR_SUCCESS)
        return;
      const LONG saved = RegSaveKeyA(empty.Get(), hiveFile.c_str(), nullptr);
      empty.Reset();
      RegDeleteKeyA(HKEY_CURRENT_USER, scratchKey.c_str());
      if (saved != ERROR_SUCCESS) return;
    }
    if (RegLoadKeyA(HKEY_USERS, sid.c_str(), hiveFile.c_str()) != ERROR_SUCCESS) return;
    m_bLoaded = true;
    m_bRecorded = SetProfileImagePath(profileFolder);
  }
  ~CLoadedProfile() {
    if (m_bRecorded) RegDeleteKeyExA(HKEY_LOCAL_MACHINE, (kProfileList + m_sid).c_str(), KEY_WOW64_64KEY, 0);
    if (m_bLoaded) RegUnLoadKeyA(HKEY_USERS, m_sid.c_str());
  }
  CLoadedProfile(const CLoadedProfile&) = delete;
  CLoadedProfile& operator=(const CLoadedProfile&) = delete;

  bool IsLoaded() const { return m_bLoaded && m_bRecorded; }
  const std::string& Sid() const { return m_sid; }

  // A value of the profile's own Shell Folders key, written as the user may.
  bool SetShellFolder(const char* name, const std::string& path) const {
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_USERS, (m_sid + "\\" + kShellFolders).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key.Receive(), nullptr) != ERROR_SUCCESS)
      return false;
    return RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>(path.size() + 1)) == ERROR_SUCCESS;
  }

  // ProfileList keeps it as Windows does, in the system's own view and
  // with the variables of the machine unexpanded where it can.
  bool SetProfileImagePath(const std::string& folder, DWORD type = REG_EXPAND_SZ) const {
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kProfileList + m_sid).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
      return false;
    return RegSetValueExA(key.Get(), "ProfileImagePath", 0, type, reinterpret_cast<const BYTE*>(folder.c_str()),
                          static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
  }

 private:
  static bool EnablePrivilege(const char* name) {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Receive())) return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) return false;
    return AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
  }

  std::string m_sid;
  bool m_bLoaded = false;
  bool m_bRecorded = false;
};
