#pragma once
// Registry state for the uninstall tests, seen as the 32-bit program sees
// it: keys made and checked in that view, values saved and put back.
#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

namespace uninstall_test {

inline bool KeyExists(HKEY root, const std::string& path) {
  UniqueRegKey key;
  return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) == ERROR_SUCCESS;
}

inline bool MakeKey(HKEY root, const std::string& path) {
  UniqueRegKey key;
  return RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, key.Receive(),
                         nullptr) == ERROR_SUCCESS;
}

// Any length, for values past the program's buffers. Null name: default value.
inline bool SetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  UniqueRegKey key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// "<missing>" when the key or the value is not there.
inline std::string GetText(HKEY root, const std::string& path, const char* name) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS)
    return "<missing>";
  std::vector<char> buffer(4096, '\0');
  DWORD size = static_cast<DWORD>(buffer.size() - 1);
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return "<missing>";
  return std::string(buffer.data());
}

// parent\child with everything below it.
inline void DeleteTree(HKEY root, const std::string& parent, const std::string& child) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.Receive()) == ERROR_SUCCESS)
    SHDeleteKeyA(key.Get(), child.c_str());
}

// What the program's own runs and the tests put in place of the product.
inline void CleanProductKeys() {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    DeleteTree(root, "SOFTWARE\\Corvantis", "Tessaly 6");
    DeleteTree(root, "SOFTWARE", "Corvantis");
  }
  for (const char* profile : {".DEFAULT", "S-1-5-21-0-0-0-1000"}) {
    DeleteTree(HKEY_USERS, std::string(profile) + "\\SOFTWARE\\Corvantis", "Tessaly 6");
    DeleteTree(HKEY_USERS, std::string(profile) + "\\SOFTWARE", "Corvantis");
  }
  DeleteTree(HKEY_CLASSES_ROOT, "", "TY6.Document");
  DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", "TslyCap6.exe");
  DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "Tessaly 6");
}

// One value as it was, put back by Restore.
class CSavedValue {
 public:
  CSavedValue(HKEY root, std::string path, const char* name)
      : m_root(root), m_path(std::move(path)), m_name(name ? name : ""), m_bDefault(name == nullptr) {
    m_bKeyExisted = KeyExists(root, m_path);
    UniqueRegKey key;
    if (RegOpenKeyExA(root, m_path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS) return;
    DWORD size = 0;
    if (RegQueryValueExA(key.Get(), Name(), nullptr, &m_type, nullptr, &size) != ERROR_SUCCESS) return;
    m_data.resize(size);
    m_bPresent = RegQueryValueExA(key.Get(), Name(), nullptr, &m_type, m_data.data(), &size) == ERROR_SUCCESS;
  }
  void Restore() const {
    UniqueRegKey key;
    if (RegOpenKeyExA(m_root, m_path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS)
      return;
    if (m_bPresent)
      RegSetValueExA(key.Get(), Name(), 0, m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
    else
      RegDeleteValueA(key.Get(), Name());
  }
  bool KeyExisted() const { return m_bKeyExisted; }

 private:
  const char* Name() const { return m_bDefault ? nullptr : m_name.c_str(); }
  HKEY m_root;
  std::string m_path;
  std::string m_name;
  bool m_bDefault;
  bool m_bKeyExisted = false;
  bool m_bPresent = false;
  DWORD m_type = REG_SZ;
  std::vector<BYTE> m_data;
};

}  // namespace uninstall_test
