#pragma once
// Registry values for the uninstall runs, read and written from outside as
// the shipped 32-bit program sees them (the 32-bit view of HKEY_LOCAL_MACHINE
// "SOFTWARE"), and put back when a test ends.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

namespace uninstall_e2e {

constexpr REGSAM kView = KEY_WOW64_32KEY;

inline bool IsKeyPresent(HKEY root, const std::string& path) {
  UniqueRegKey key;
  return RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | kView, key.Receive()) == ERROR_SUCCESS;
}

inline bool MakeKey(HKEY root, const std::string& path) {
  UniqueRegKey key;
  return RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr, key.Receive(),
                         nullptr) == ERROR_SUCCESS;
}

// Null name: the key's default value.
inline bool SetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  UniqueRegKey key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr, key.Receive(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  return RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// "<missing>" when the key or the value is not there.
inline std::string GetText(HKEY root, const std::string& path, const char* name) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | kView, key.Receive()) != ERROR_SUCCESS) return "<missing>";
  std::vector<char> buffer(4096, '\0');
  DWORD size = static_cast<DWORD>(buffer.size() - 1);
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return "<missing>";
  return std::string(buffer.data());
}

// The subkey `child` of `parent` with everything below it.
inline void DeleteTree(HKEY root, const std::string& parent, const std::string& child) {
  UniqueRegKey key;
  const std::string path = parent.empty() ? child : parent + "\\" + child;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | kView, key.Receive()) != ERROR_SUCCESS) return;
  char name[512];
  while (RegEnumKeyA(key.Get(), 0, name, sizeof name) == ERROR_SUCCESS) {
    const std::string before = name;
    DeleteTree(root, path, before);
    if (IsKeyPresent(root, path + "\\" + before)) break;  // cannot go: stop rather than loop
  }
  key.Reset();
  UniqueRegKey parentKey;
  if (parent.empty()) {
    RegDeleteKeyA(root, child.c_str());
  } else if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS | kView, parentKey.Receive()) == ERROR_SUCCESS) {
    RegDeleteKeyA(parentKey.Get(), child.c_str());
  }
}

// One value as it was, put back by Restore (also when it was missing).
class CSavedText {
 public:
  CSavedText(HKEY root, std::string path, std::string name)
      : m_root(root), m_path(std::move(path)), m_name(std::move(name)), m_text(GetText(m_root, m_path, Name())) {}
  void Restore() const {
    if (m_text != "<missing>") {
      SetText(m_root, m_path, Name(), m_text);
      return;
    }
    UniqueRegKey key;
    if (RegOpenKeyExA(m_root, m_path.c_str(), 0, KEY_ALL_ACCESS | kView, key.Receive()) == ERROR_SUCCESS)
      RegDeleteValueA(key.Get(), Name());
  }

 private:
  const char* Name() const { return m_name.c_str(); }
  HKEY m_root;
  std::string m_path;
  std::string m_name;
  std::string m_text;
};

// Files that Windows deletes or moves at its next start, as "\??\" paths.
inline std::vector<std::string> GetPendingRestartOperations() {
  std::vector<std::string> entries;
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ,
                    key.Receive()) != ERROR_SUCCESS)
    return entries;
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return entries;
  std::vector<char> data(size + 2, '\0');
  if (RegQueryValueExA(key.Get(), "PendingFileRenameOperations", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return entries;
  for (size_t pos = 0; pos < size;) {
    const std::string entry(data.data() + pos);
    entries.push_back(entry);
    pos += entry.size() + 1;
  }
  return entries;
}

// A pending delete of exactly this file: its path, then an empty target.
inline bool IsDeletePending(const std::string& path) {
  const std::vector<std::string> entries = GetPendingRestartOperations();
  for (size_t i = 0; i + 1 < entries.size(); i += 2) {
    std::string source = entries[i];
    if (source.rfind("\\??\\", 0) == 0) source = source.substr(4);
    if (lstrcmpiA(source.c_str(), path.c_str()) == 0 && entries[i + 1].empty()) return true;
  }
  return false;
}

}  // namespace uninstall_e2e
