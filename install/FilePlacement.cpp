#include "install/FilePlacement.h"

#include "core/RestartOperations.h"
#include "framework/Handles.h"
#include "framework/String.h"

namespace {

// What InstallFile reports, and how the file really ended up: the two differ
// where a renaming copy in one folder leaves the target as it was, and where
// the new file waits for the next restart.
struct PlacementResult {
  BOOL m_bReported;
  Placement m_placement;
};

PlacementResult ResultOfCopy(BOOL copied) { return {copied, copied ? Placement::kPlaced : Placement::kFailed}; }

CString WithTrailingSeparator(const char* folder) {
  CString path(folder);
  if (!path.EndsWith('\\') && !path.EndsWith('/')) path += '\\';
  return path;
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool IsPlainFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens a file for its identity only: no data access, so neither its sharing
// nor a running program stands in the way.
bool ReadFileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
  UniqueFile file(CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file && GetFileInformationByHandle(file.Get(), &info);
}

// One file under two written forms: slashes, short names, "." and "..".
bool IsSameFile(const char* first, const char* second) {
  BY_HANDLE_FILE_INFORMATION a = {}, b = {};
  if (!ReadFileIdentity(first, a) || !ReadFileIdentity(second, b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The target cannot be deleted: move it aside, or have the new file take its
// place at the next restart.
PlacementResult ReplaceTargetInUse(const CString& source, const CString& target) {
  CString oldName = target + ".old";
  if (Exists(oldName) && !DeleteFileA(oldName)) {
    ScheduleDeleteAtRestart(oldName);
    oldName = target + ".old2";
    DeleteFileA(oldName);
  }

  bool bWaitsForRestart = false;
  if (MoveFileA(target, oldName)) {
    ScheduleDeleteAtRestart(oldName);
  } else {
    // Nothing is scheduled before the new file exists beside the target: a
    // deletion without its replacement would lose the file at the restart.
    const CString newName = target + ".new";
    DeleteFileA(newName);
    if (CopyFileA(source, newName, FALSE)) {
      bWaitsForRestart = ScheduleReplacementAtRestart(newName, target);
      // A new file that nothing will move is of no use to anyone.
      if (!bWaitsForRestart) DeleteFileA(newName);
    }
  }

  const BOOL copied = CopyFileA(source, target, FALSE);
  if (copied) return {copied, Placement::kPlaced};
  return {copied, bWaitsForRestart ? Placement::kAfterRestart : Placement::kFailed};
}

PlacementResult PlaceOneFile(const char* fileName, const char* sourceDir, const char* destDir,
                             const char* installedName) {
  const CString sourceFolder = WithTrailingSeparator(sourceDir);
  const CString destFolder = WithTrailingSeparator(destDir);
  const bool bSameFolder = sourceFolder.CompareNoCase(destFolder) == 0;
  if (bSameFolder && !installedName) return {TRUE, Placement::kPlaced};

  const CString source = sourceFolder + fileName;
  if (!IsPlainFile(source)) return {FALSE, Placement::kFailed};
  const CString target = destFolder + (installedName ? installedName : fileName);
  // Each look-up of a missing name costs a scan of its folder: the target's
  // attributes are read once and serve every test of the steps below.
  const DWORD targetAttributes = GetFileAttributesA(target);
  if (targetAttributes == INVALID_FILE_ATTRIBUTES) return ResultOfCopy(CopyFileA(source, target, FALSE));

  // Copying a file onto itself would truncate it; deleting it would lose it.
  if (IsSameFile(source, target)) return {TRUE, Placement::kPlaced};
  // A folder in the way is not ours to move aside.
  if (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) return {FALSE, Placement::kFailed};

  if (bSameFolder) {
    if (!DeleteFileA(target)) return {TRUE, Placement::kFailed};
    return ResultOfCopy(CopyFileA(source, target, FALSE));
  }

  SetFileAttributesA(target, targetAttributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  if (DeleteFileA(target)) return ResultOfCopy(CopyFileA(source, target, FALSE));

  return ReplaceTargetInUse(source, target);
}

}  // namespace

BOOL InstallFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName) {
  return PlaceOneFile(fileName, sourceDir, destDir, installedName).m_bReported;
}

Placement PlaceFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName) {
  return PlaceOneFile(fileName, sourceDir, destDir, installedName).m_placement;
}
