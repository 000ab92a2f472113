#pragma once
// Registry keys and values as the shipped 32-bit program sees them (the
// 32-bit view of HKEY_LOCAL_MACHINE\SOFTWARE on 64-bit Windows): made,
// read, removed and saved from outside the program, and one reader of the
// 64-bit view for the tests that check where a value landed.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

namespace registry32 {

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

// Deletes `name` below `parent` with everything below it, subkeys first:
// RegDeleteKeyEx is the call that takes the view.
inline bool DeleteSubtree(HKEY parent, const std::string& name) {
  UniqueRegKey key;
  const LONG opened =
      RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, key.Receive());
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  char subkey[256];
  DWORD length = sizeof subkey;
  // Always the first: each deletion moves the rest up.
  while (RegEnumKeyExA(key.Get(), 0, subkey, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    if (!DeleteSubtree(key.Get(), subkey)) return false;
    length = sizeof subkey;
  }
  key.Reset();
  const LONG deleted = RegDeleteKeyExA(parent, name.c_str(), KEY_WOW64_32KEY, 0);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// parent\child with everything below it; true when it is gone.
inline bool DeleteTree(HKEY root, const std::string& parent, const std::string& child) {
  UniqueRegKey key;
  if (parent.empty()) return DeleteSubtree(root, child);
  const LONG opened = RegOpenKeyExA(root, parent.c_str(), 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, key.Receive());
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  return opened == ERROR_SUCCESS && DeleteSubtree(key.Get(), child);
}

// The value as a 64-bit program sees it in the key path given (which names
// Wow6432Node explicitly when the test means the 32-bit view); "<missing>"
// when it cannot be read.
inline std::string ReadValueIn64BitView(HKEY root, const char* key, const char* value) {
  UniqueRegKey handle;
  if (RegOpenKeyExA(root, key, 0, KEY_READ | KEY_WOW64_64KEY, handle.Receive()) != ERROR_SUCCESS) return "<missing>";
  char buffer[4096] = {};
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(handle.Get(), value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return "<missing>";
  return type == REG_SZ ? std::string(buffer) : "<not REG_SZ>";
}

// One value as it was, of any type, put back by Restore: written again (its
// key made anew if a test removed it) or, when it was missing, deleted.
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
    m_data.resize(size);
  }
  void Restore() const {
    UniqueRegKey key;
    if (m_bPresent) {
      if (RegCreateKeyExA(m_root, m_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                          key.Receive(), nullptr) == ERROR_SUCCESS)
        RegSetValueExA(key.Get(), Name(), 0, m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
      return;
    }
    if (RegOpenKeyExA(m_root, m_path.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive()) == ERROR_SUCCESS)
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

}  // namespace registry32
