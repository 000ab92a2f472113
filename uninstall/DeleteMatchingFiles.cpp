#include "uninstall/DeleteMatchingFiles.h"

#include <windows.h>

#include "framework/Handles.h"
#include "uninstall/RemovalPaths.h"

namespace {

bool IsFolder(const WIN32_FIND_DATAA& match) { return (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Read-only and hidden files would refuse deletion.
void ClearReadOnlyAndHidden(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesA(path, attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

}  // namespace

int DeleteMatchingFiles(const char* dir, const char* pattern) {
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
    ClearReadOnlyAndHidden(filePath);
    if (DeleteFileA(filePath)) ++deleted;
  } while (FindNextFileA(search.Get(), &match));
  return deleted;
}
