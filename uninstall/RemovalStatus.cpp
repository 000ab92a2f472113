#include "uninstall/RemovalStatus.h"

#include <windows.h>

#include "core/PathHelpers.h"
#include "core/RestartOperations.h"
#include "core/SetupLog.h"
#include "framework/Handles.h"
#include "framework/String.h"

namespace {

bool IsDotEntry(const char* name) { return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0; }

// Looks through what is left, subfolders too; true when something waits for
// the restart.
bool HasFilesPendingDeletion(const CString& folder, const CString& uninstallerPath, int depth) {
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(folder + "\\*", &entry));
  if (!search) return false;
  bool pending = false;
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    const CString path = JoinPath(folder, entry.cFileName);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (depth < 16 && HasFilesPendingDeletion(path, uninstallerPath, depth + 1)) pending = true;
    } else if (path.CompareNoCase(uninstallerPath) == 0) {
      continue;
    } else if (IsDeletionPendingAtRestart(path)) {
      LogFormat("Left until the next restart, which deletes it: %s", path.GetString());
      pending = true;
    } else {
      LogFormat("Kept: %s, which no install log names", path.GetString());
    }
  } while (FindNextFileA(search.Get(), &entry));
  return pending;
}

}  // namespace

ExitStatus DecideRemovalStatus(bool failed, const char* installDir, const char* uninstallerPath) {
  if (failed) return kExitInstallFailed;
  CString folder(installDir);
  while (folder.EndsWith('\\') || folder.EndsWith('/')) folder = folder.Left(folder.GetLength() - 1);
  if (HasFilesPendingDeletion(folder, uninstallerPath, 0)) return kExitRestartNeeded;
  return kExitCompleted;
}
