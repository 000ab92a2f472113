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

// Kept aside through the checked handle where a keeper runs (bKept); a
// file that cannot be kept is deleted as it would be without one.
OwnedRemoval RemoveMatch(const char* path, DWORD attributes, const COwnedFolders* within, CKeptAside* keeper,
                         bool& bKept) {
  bKept = false;
  if (keeper != nullptr && within != nullptr) {
    const OwnedRemoval removal = within->KeepFileAsideIn(0, path, *keeper);
    if (removal != OwnedRemoval::kFailed) {
      bKept = removal == OwnedRemoval::kRemoved;
      return removal;
    }
    LogFormat("Not kept aside (error %lu), deleted instead: %s", GetLastError(), path);
  }
  return DeleteMatch(path, attributes, within);
}

}  // namespace

int DeleteMatchingFiles(const char* dir, const char* pattern, const COwnedFolders* within, CKeptAside* keeper) {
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
    bool bKept = false;
    const OwnedRemoval removal = RemoveMatch(filePath, match.dwFileAttributes, within, keeper, bKept);
    if (removal == OwnedRemoval::kRemoved) {
      ++deleted;
      LogFormat(bKept ? "File kept aside: %s" : "File deleted: %s", filePath.GetString());
    } else if (removal == OwnedRemoval::kOutside) {
      LogFormat("Kept: %s leads outside the installation", filePath.GetString());
    } else {
      ReportFailure("delete file", filePath, GetLastError());
    }
  } while (FindNextFileA(search.Get(), &match));
  return deleted;
}
