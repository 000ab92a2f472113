#include "uninstall/DeleteMatchingFiles.h"

#include <windows.h>

#include "core/SetupLog.h"
#include "framework/Handles.h"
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
    ClearReadOnlyAndHidden(filePath, match.dwFileAttributes);
    if (DeleteFileA(filePath)) {
      ++deleted;
      LogFormat("File deleted: %s", filePath.GetString());
    } else {
      ReportFailure("delete file", filePath, GetLastError());
    }
  } while (FindNextFileA(search.Get(), &match));
  return deleted;
}
