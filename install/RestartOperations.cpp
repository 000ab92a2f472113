#include "install/RestartOperations.h"

#include <windows.h>

#include <vector>

#include "install/RenameSection.h"

namespace {
constexpr const char kWininit[] = "WININIT.INI";
constexpr const char kRenameSection[] = "rename";
constexpr const char kDeleteKey[] = "NUL";
}  // namespace

bool AppendRenameEntry(const char* iniFile, const char* key, const char* value) {
  std::vector<char> section(kRenameSectionBufferSize, '\0');
  const DWORD bufferSize = static_cast<DWORD>(section.size());
  const DWORD copied = GetPrivateProfileSectionA(kRenameSection, section.data(), bufferSize, iniFile);
  // A section that fills the buffer may have been cut: writing it back would
  // lose entries that Windows still has to carry out.
  if (copied >= bufferSize - 2) return false;
  if (!AppendSectionEntry(section.data(), section.size(), key, value)) return false;
  return WritePrivateProfileSectionA(kRenameSection, section.data(), iniFile) != FALSE;
}

bool TryScheduleDeleteAtRestart(const char* path) {
  if (MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  return AppendRenameEntry(kWininit, kDeleteKey, path);
}

bool TryScheduleMoveAtRestart(const char* sourcePath, const char* targetPath) {
  if (MoveFileExA(sourcePath, targetPath, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  return AppendRenameEntry(kWininit, targetPath, sourcePath);
}

void ScheduleDeleteAtRestart(const char* path) { TryScheduleDeleteAtRestart(path); }

void ScheduleMoveAtRestart(const char* sourcePath, const char* targetPath) {
  TryScheduleMoveAtRestart(sourcePath, targetPath);
}
