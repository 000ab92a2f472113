#pragma once
// The file operations that Windows keeps until its next start, as the tests
// read them on their own: the delayed operations in the registry and the
// "rename" section of WININIT.INI.
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/support/FileBytes.h"

// One delayed operation as Windows records it: a source and a target, both
// without their "\??\" prefix; an empty target deletes the source.
struct PendingOperation {
  std::string m_strSource;
  std::string m_strTarget;
  bool operator==(const PendingOperation& other) const {
    return m_strSource == other.m_strSource && m_strTarget == other.m_strTarget;
  }
};

constexpr const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char kPendingValue[] = "PendingFileRenameOperations";

inline std::vector<std::string> ReadMultiString(HKEY key, const char* valueName) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ)
    return {};
  std::string bytes(size + 2, '\0');
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]), &size) != ERROR_SUCCESS)
    return {};
  bytes.resize(size);
  // Pairs stay pairs: an empty target is a string of its own.
  std::vector<std::string> strings;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\0', pos);
    if (end == std::string::npos) end = bytes.size();
    strings.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  while (!strings.empty() && strings.back().empty() && strings.size() % 2 != 0) strings.pop_back();
  return strings;
}

inline std::string WithoutNtPrefix(std::string path) {
  if (path.rfind("\\??\\", 0) == 0) path.erase(0, 4);
  return path;
}

inline std::vector<PendingOperation> ReadPendingOperations() {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
    return {};
  const std::vector<std::string> strings = ReadMultiString(key.Get(), kPendingValue);
  std::vector<PendingOperation> operations;
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    operations.push_back({WithoutNtPrefix(strings[i]), WithoutNtPrefix(strings[i + 1])});
  return operations;
}

inline std::string Lowered(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

inline bool LiesUnder(const std::string& path, const std::string& folder) {
  return Lowered(path).rfind(Lowered(folder) + "\\", 0) == 0;
}

// Takes out every delayed operation on a path below the folder, so that no
// test leaves work for a later restart of the prefix.
inline void RemovePendingOperationsUnder(const std::string& folder) {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive()) !=
      ERROR_SUCCESS)
    return;
  const std::vector<std::string> strings = ReadMultiString(key.Get(), kPendingValue);
  std::string kept;
  bool bRemoved = false;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) {
    const std::string target = WithoutNtPrefix(strings[i + 1].substr(strings[i + 1].rfind('!', 0) == 0 ? 1 : 0));
    if (LiesUnder(WithoutNtPrefix(strings[i]), folder) || LiesUnder(target, folder)) {
      bRemoved = true;
      continue;
    }
    kept += strings[i] + '\0' + strings[i + 1] + '\0';
  }
  if (!bRemoved) return;
  if (kept.empty()) {
    RegDeleteValueA(key.Get(), kPendingValue);
    return;
  }
  kept += '\0';
  RegSetValueExA(key.Get(), kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()),
                 static_cast<DWORD>(kept.size()));
}

// WININIT.INI of the Windows folder, put back as it was when the object goes.
class CSavedWininit {
 public:
  CSavedWininit() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    m_strPath = std::string(windows) + "\\WININIT.INI";
    m_bHad = PathExists(m_strPath);
    if (m_bHad) m_strSaved = ReadFileBytes(m_strPath);
  }
  ~CSavedWininit() {
    if (m_bHad)
      WriteFileBytes(m_strPath, m_strSaved);
    else
      DeleteFileA(m_strPath.c_str());
  }
  CSavedWininit(const CSavedWininit&) = delete;
  CSavedWininit& operator=(const CSavedWininit&) = delete;
  const std::string& Path() const { return m_strPath; }

 private:
  std::string m_strPath;
  bool m_bHad = false;
  std::string m_strSaved;
};

// The entries of a profile file's "rename" section, read through a buffer
// larger than the program's own.
inline std::vector<std::string> ReadRenameEntries(const std::string& iniFile) {
  std::string buffer(1 << 16, '\0');
  const DWORD copied =
      GetPrivateProfileSectionA("rename", &buffer[0], static_cast<DWORD>(buffer.size()), iniFile.c_str());
  std::vector<std::string> entries;
  size_t pos = 0;
  while (pos < copied && buffer[pos] != '\0') {
    const size_t end = buffer.find('\0', pos);
    entries.push_back(buffer.substr(pos, end - pos));
    pos = end + 1;
  }
  return entries;
}
