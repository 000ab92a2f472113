#include "core/FolderWriteProbe.h"

#include <windows.h>

#include "core/PathExists.h"
#include "core/PathHelpers.h"

namespace {

// A failed call that left no error code still fails the probe.
unsigned long LastErrorOrCannotMake() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_CANNOT_MAKE;
}

bool IsDriveOnly(const CString& path) { return path.GetLength() == 2 && path.GetAt(1) == ':'; }

// The install folder, or the nearest folder above it that exists. A file
// on the way ends the search: nothing can be made below it.
FolderWriteProbe FindProbeFolder(const char* installDir) {
  FolderWriteProbe probe;
  for (CString path(installDir); !path.IsEmpty(); path = GetParentDir(path)) {
    // "C:" alone names the drive's current folder, not its root.
    const CString asked = IsDriveOnly(path) ? path + "\\" : path;
    if (FolderExists(asked)) {
      probe.m_strFolder = asked;
      return probe;
    }
    if (PathExists(asked)) {
      probe.m_strFolder = asked;
      probe.m_nError = ERROR_DIRECTORY;
      return probe;
    }
  }
  probe.m_strFolder = installDir;
  probe.m_nError = ERROR_PATH_NOT_FOUND;
  return probe;
}

}  // namespace

FolderWriteProbe ProbeFolderWrite(const char* installDir) {
  FolderWriteProbe probe = FindProbeFolder(installDir);
  if (!probe.CanWrite()) return probe;
  // A name of Windows' choosing that no file has yet: nothing of the
  // user's is touched.
  char probePath[MAX_PATH] = "";
  if (GetTempFileNameA(probe.m_strFolder, "tsl", 0, probePath) == 0) {
    probe.m_nError = LastErrorOrCannotMake();
    return probe;
  }
  // Setup replaces and removes files there as well: a folder that takes a
  // new file but will not let it go fails too.
  if (!DeleteFileA(probePath)) probe.m_nError = LastErrorOrCannotMake();
  return probe;
}
