#pragma once
// Registry values that a test changes for its length, written down before
// the change in a journal kept in the registry itself, so that a test ended
// by its time limit (no destructor runs) is put right by the next one.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

namespace saved_values {

inline const char kJournalKey[] = "Software\\Tessaly Tests\\Saved Values";

inline int RootNumber(HKEY root) {
  if (root == HKEY_CURRENT_USER) return 1;
  if (root == HKEY_LOCAL_MACHINE) return 2;
  return 3;  // HKEY_CLASSES_ROOT
}
inline HKEY RootOf(int number) {
  return number == 1 ? HKEY_CURRENT_USER : number == 2 ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

// One entry: "root|view|key|name"; the view is KEY_WOW64_32KEY or 0.
inline std::string EntryName(HKEY root, REGSAM view, const std::string& key, const std::string& name) {
  return std::to_string(RootNumber(root)) + "|" + std::to_string(view) + "|" + key + "|" + name;
}

inline UniqueRegKey OpenJournal() {
  UniqueRegKey journal;
  RegCreateKeyExA(HKEY_CURRENT_USER, kJournalKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                  journal.Receive(), nullptr);
  return journal;
}

// Writes down the value as it was, unless an earlier test's entry for it is
// still there: that one holds the value from before any test.
inline void Journal(HKEY root, REGSAM view, const std::string& key, const std::string& name, bool present, DWORD type,
                    const std::vector<BYTE>& data) {
  UniqueRegKey journal = OpenJournal();
  const std::string entry = EntryName(root, view, key, name);
  if (RegQueryValueExA(journal.Get(), entry.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) return;
  std::vector<BYTE> record(1 + sizeof(DWORD));
  record[0] = present ? 1 : 0;
  CopyMemory(record.data() + 1, &type, sizeof type);
  record.insert(record.end(), data.begin(), data.end());
  RegSetValueExA(journal.Get(), entry.c_str(), 0, REG_BINARY, record.data(), static_cast<DWORD>(record.size()));
}

// The value is back as it was.
inline void Forget(HKEY root, REGSAM view, const std::string& key, const std::string& name) {
  RegDeleteValueA(OpenJournal().Get(), EntryName(root, view, key, name).c_str());
}

// Puts back every value still written down; true when all went back.
inline bool RestoreJournaled() {
  UniqueRegKey journal = OpenJournal();
  if (!journal) return false;
  std::vector<std::pair<std::string, std::vector<BYTE>>> entries;
  for (DWORD index = 0;; ++index) {
    char name[1024];
    DWORD nameLength = sizeof name;
    BYTE data[4096];
    DWORD dataLength = sizeof data;
    if (RegEnumValueA(journal.Get(), index, name, &nameLength, nullptr, nullptr, data, &dataLength) != ERROR_SUCCESS)
      break;
    entries.emplace_back(std::string(name, nameLength), std::vector<BYTE>(data, data + dataLength));
  }
  bool allBack = true;
  for (const auto& entry : entries) {
    const std::string& text = entry.first;
    const size_t first = text.find('|'), second = text.find('|', first + 1), last = text.rfind('|');
    if (first == std::string::npos || second == std::string::npos || last <= second || entry.second.size() < 5) {
      allBack = false;
      continue;
    }
    const HKEY root = RootOf(std::stoi(text.substr(0, first)));
    const REGSAM view = static_cast<REGSAM>(std::stoul(text.substr(first + 1, second - first - 1)));
    const std::string key = text.substr(second + 1, last - second - 1);
    const std::string name = text.substr(last + 1);
    UniqueRegKey target;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, target.Receive(), nullptr) !=
        ERROR_SUCCESS) {
      allBack = false;
      continue;
    }
    const char* valueName = name.empty() ? nullptr : name.c_str();
    DWORD type = REG_SZ;
    CopyMemory(&type, entry.second.data() + 1, sizeof type);
    const LONG result = entry.second[0] != 0
                            ? RegSetValueExA(target.Get(), valueName, 0, type, entry.second.data() + 5,
                                             static_cast<DWORD>(entry.second.size() - 5))
                            : RegDeleteValueA(target.Get(), valueName);
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) allBack = false;
    RegDeleteValueA(journal.Get(), text.c_str());
  }
  return allBack;
}

}  // namespace saved_values
