#include "uninstall/DeleteMatchingFiles.h"

#include <windows.h>

#include "core/SetupLog.h"
#include "framework/Handles.h"
#include "uninstall/OwnedRemoval.h"
#include "uninstall/RemovalPaths.h"

namespace {

bool IsFolder(const WIN32_FIND_DATAA& match) { return (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Read-only and hidden files would refuse deletion. The search has just
// read the attributes; writing back an unchanged value would change nothing,
// and each of the two calls costs a look-up of the path.
void ClearReadOnlyAndHidden(const char* path, DWORD attributes) {
  const DWORD cleared = attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  if (cleared != attributes) SetFileAttributesA(path, cleared);
}

// Through the handle that was checked, the attributes cleared on it;
// without `within`, by name.
OwnedRemoval DeleteMatch(const char* path, DWORD attributes, const COwnedFolders* within) {
  if (within != nullptr) return within->DeleteFileIn(0, path, true);
  ClearReadOnlyAndHidden(path, attributes);
  return DeleteFileA(path) ? OwnedRemoval::kRemoved : OwnedRemoval::kFailed;
}

}  // namespace

int DeleteMatchingFiles(const char* dir, const char* pattern, const COwnedFolders* within) {
  CString searchPath;
  if (!ComposeSearchPath(dir, pattern, searchPath)) return 0;

  WIN32_FIND_DATAA match;
  UniqueFind search(FindFirstFileA(searchPath, &match));
  if (!search) return 0;

  int deleted = 0;
  do {
    if (IsFolder(match)) continue;
    CString filePath;
    if (!ComposeMatchPath(dir, pattern, match.cFileName, filePath)) continue;
    const OwnedRemoval removal = DeleteMatch(filePath, match.dwFileAttributes, within);
    if (removal == OwnedRemoval::kRemoved) {
      ++deleted;
      LogFormat("File deleted: %s", filePath.GetString());
    } else if (removal == OwnedRemoval::kOutside) {
      LogFormat("Kept: %s leads outside the installation", filePath.GetString());
    } else {
      ReportFailure("delete file", filePath, GetLastError());
    }
  } while (FindNextFileA(search.Get(), &match));
  return deleted;
}
