#include "core/RestartOperations.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/FullPath.h"
#include "core/PendingRenames.h"
#include "core/RenameSection.h"
#include "core/WindowsFamily.h"
#include "framework/Handles.h"

namespace {

constexpr const char kWininit[] = "WININIT.INI";
constexpr const char kRenameSection[] = "rename";
constexpr const char kDeleteKey[] = "NUL";
constexpr const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Later versions of Windows may keep part of the list under the second name.
constexpr const char* const kPendingValues[] = {"PendingFileRenameOperations", "PendingFileRenameOperations2"};

// Where a delayed operation went.
enum class RestartRecord { kNone, kPendingOperations, kWininit };

bool IsCarriedOut(RestartRecord record) {
  return record == RestartRecord::kPendingOperations || (record == RestartRecord::kWininit && IsWindows9x());
}

RestartRecord RecordDelete(const char* path) {
  if (MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return RestartRecord::kPendingOperations;
  return AppendRenameEntry(kWininit, kDeleteKey, path) ? RestartRecord::kWininit : RestartRecord::kNone;
}

RestartRecord RecordMove(const char* sourcePath, const char* targetPath) {
  if (MoveFileExA(sourcePath, targetPath, MOVEFILE_DELAY_UNTIL_REBOOT)) return RestartRecord::kPendingOperations;
  return AppendRenameEntry(kWininit, targetPath, sourcePath) ? RestartRecord::kWininit : RestartRecord::kNone;
}

// Windows records the full path: the same form is looked for.
std::string FullPath(const char* path) {
  CString full;
  return GetFullPath(path, full) ? full.Str() : std::string(path);
}

namespace {
// One of Windows' lists of delayed operations, as its bytes; false when
// it is missing, empty or not a multi-string.
bool ReadPendingList(HKEY key, const char* valueName, std::string& value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ ||
      size == 0)
    return false;
  value.assign(size, '\0');
  if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) != ERROR_SUCCESS)
    return false;
  value.resize(size < value.size() ? size : value.size());
  return true;
}
}  // namespace

bool RemovePendingOperation(const char* sourcePath, const char* targetPath) {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive()) !=
      ERROR_SUCCESS)
    return false;
  const std::string source = FullPath(sourcePath);
  const std::string target = targetPath != nullptr ? FullPath(targetPath) : std::string();
  for (const char* valueName : kPendingValues) {
    std::string value;
    if (!ReadPendingList(key.Get(), valueName, value)) continue;
    if (!RemoveLastPendingPair(value, source.c_str(), target.c_str())) continue;
    // A list with no pair left is no list.
    if (value.find_first_not_of('\0') == std::string::npos) return RegDeleteValueA(key.Get(), valueName) == ERROR_SUCCESS;
    return RegSetValueExA(key.Get(), valueName, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  }
  return false;
}

bool TakeBackDelete(RestartRecord record, const char* path) {
  if (record == RestartRecord::kPendingOperations) return RemovePendingOperation(path, nullptr);
  if (record == RestartRecord::kWininit) return RemoveRenameEntry(kWininit, kDeleteKey, path);
  return true;
}

bool TakeBackMove(RestartRecord record, const char* sourcePath, const char* targetPath) {
  if (record == RestartRecord::kPendingOperations) return RemovePendingOperation(sourcePath, targetPath);
  if (record == RestartRecord::kWininit) return RemoveRenameEntry(kWininit, targetPath, sourcePath);
  return true;
}

// The section whole, or false when it cannot be read whole: a section that
// fills the buffer may have been cut, and writing it back would lose entries
// that Windows still has to carry out.
bool ReadRenameSection(const char* iniFile, std::vector<char>& section) {
  section.assign(kRenameSectionBufferSize, '\0');
  const DWORD bufferSize = static_cast<DWORD>(section.size());
  const DWORD copied = GetPrivateProfileSectionA(kRenameSection, section.data(), bufferSize, iniFile);
  return copied < bufferSize - 2;
}

}  // namespace

bool AppendRenameEntry(const char* iniFile, const char* key, const char* value) {
  std::vector<char> section;
  if (!ReadRenameSection(iniFile, section)) return false;
  if (!AppendSectionEntry(section.data(), section.size(), key, value)) return false;
  return WritePrivateProfileSectionA(kRenameSection, section.data(), iniFile) != FALSE;
}

bool RemoveRenameEntry(const char* iniFile, const char* key, const char* value) {
  std::vector<char> section;
  if (!ReadRenameSection(iniFile, section)) return false;
  if (!RemoveLastSectionEntry(section.data(), section.size(), key, value)) return false;
  return WritePrivateProfileSectionA(kRenameSection, section.data(), iniFile) != FALSE;
}

bool TakeBackRestartOperation(const char* sourcePath, const char* targetPath) {
  return RemovePendingOperation(sourcePath, targetPath);
}

bool TryScheduleDeleteAtRestart(const char* path) { return IsCarriedOut(RecordDelete(path)); }

bool TryScheduleMoveAtRestart(const char* sourcePath, const char* targetPath) {
  return IsCarriedOut(RecordMove(sourcePath, targetPath));
}

void ScheduleDeleteAtRestart(const char* path) { RecordDelete(path); }

void ScheduleMoveAtRestart(const char* sourcePath, const char* targetPath) { RecordMove(sourcePath, targetPath); }

bool ScheduleReplacementAtRestart(const char* newPath, const char* targetPath) {
  const RestartRecord deletion = RecordDelete(targetPath);
  const RestartRecord move = RecordMove(newPath, targetPath);
  if (IsCarriedOut(deletion) && IsCarriedOut(move)) return true;
  // Half a replacement would delete the target with nothing to take its
  // place. Entries in WININIT.INI that the NT family never reads stay.
  if (IsCarriedOut(move)) TakeBackMove(move, newPath, targetPath);
  if (IsCarriedOut(deletion)) TakeBackDelete(deletion, targetPath);
  return false;
}

bool IsDeletionPendingAtRestart(const char* path) {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
    return false;
  const std::string full = FullPath(path);
  for (const char* valueName : kPendingValues) {
    std::string value;
    if (ReadPendingList(key.Get(), valueName, value) && HasPendingDeletion(value, full.c_str())) return true;
  }
  return false;
}
