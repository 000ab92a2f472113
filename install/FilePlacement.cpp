#include "install/FilePlacement.h"

#include "core/KeptAside.h"
#include "core/PathExists.h"
#include "core/RestartOperations.h"
#include "framework/Handles.h"
#include "framework/String.h"
#include "install/MarkOfTheWeb.h"

namespace {

// A new copy that is not complete yet carries a name of its own in the
// target's folder: it never takes the target's name, nor its ".new" name,
// before its last byte is there. Files are placed one at a time, so one
// fixed, short name serves the whole folder: a copy cut short by a killed
// run is taken up by the next file placed there, and a target whose path
// just fits the limit still has room for it.
constexpr const char kNewCopyName[] = "~tslnew.tmp";

FileCopier g_copier = nullptr;

BOOL CopyBytes(const char* sourcePath, const char* targetPath) {
  return g_copier != nullptr ? g_copier(sourcePath, targetPath) : CopyFileA(sourcePath, targetPath, FALSE);
}

// The source's bytes under `to`, where nothing of value has that name: moved
// where a mover is given and can, else copied; without a Mark of the Web.
BOOL BringBytes(const char* source, const char* to, CFileMover* mover, bool bReplace) {
  if ((mover == nullptr || !mover->Move(source, to, bReplace)) && !CopyBytes(source, to)) return FALSE;
  // These bytes become the placed file, now or at the restart.
  RemoveMarkOfTheWeb(to);
  return TRUE;
}

FileReplacer g_replacer = nullptr;

BOOL ReplaceByRename(const char* copyPath, const char* targetPath) {
  return g_replacer != nullptr ? g_replacer(copyPath, targetPath)
                               : MoveFileExA(copyPath, targetPath, MOVEFILE_REPLACE_EXISTING);
}

// What InstallFile reports, and how the file really ended up: the two differ
// where a renaming copy in one folder leaves the target as it was, and where
// the new file waits for the next restart.
struct PlacementResult {
  BOOL m_bReported;
  Placement m_placement;
};

constexpr PlacementResult kPlacedNow = {TRUE, Placement::kPlaced};
constexpr PlacementResult kNotPlaced = {FALSE, Placement::kFailed};

CString WithTrailingSeparator(const char* folder) {
  CString path(folder);
  if (!path.EndsWith('\\') && !path.EndsWith('/')) path += '\\';
  return path;
}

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

// One file, or one folder, under two written forms: slashes, short names,
// "." and "..".
bool IsSameFile(const char* first, const char* second) {
  BY_HANDLE_FILE_INFORMATION a = {}, b = {};
  if (!ReadFileIdentity(first, a) || !ReadFileIdentity(second, b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Two names can be one file that a copy would truncate only where their
// folders are one: a file linked into another folder is safe, since the new
// copy goes to a free name or beside the target, never onto it. Each identity
// costs a query of the volume, so the answer for the last pair of folders is
// kept (the payload is placed folder by folder); it is asked only where the
// target exists.
bool AreFoldersOne(const CString& sourceFolder, const CString& destFolder) {
  static CString s_source, s_dest;
  static bool s_bOne = false;
  if (!s_source.IsEmpty() && s_source == sourceFolder && s_dest == destFolder) return s_bOne;
  s_bOne = IsSameFile(sourceFolder, destFolder);
  s_source = sourceFolder;
  s_dest = destFolder;
  return s_bOne;
}

// The folder that holds a path, with its last separator.
CString FolderOf(const CString& path) {
  const int cut = path.ReverseFind('\\') > path.ReverseFind('/') ? path.ReverseFind('\\') : path.ReverseFind('/');
  return path.Left(cut + 1);
}

// Clean-up after a failed call leaves the error of that call for the log.
class CLastErrorKept {
 public:
  CLastErrorKept() : m_error(GetLastError()) {}
  ~CLastErrorKept() { SetLastError(m_error); }
  CLastErrorKept(const CLastErrorKept&) = delete;
  CLastErrorKept& operator=(const CLastErrorKept&) = delete;

 private:
  DWORD m_error;
};

// A copy of the source may carry its read-only bit.
void DiscardCopy(const char* path) {
  const CLastErrorKept kept;
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path);
}

// A complete copy of the source in the target's folder, under the folder's
// name for new copies; empty, with nothing left behind, when it cannot be
// made (a source that cannot be read, a full disk, a folder without write
// access). What a run cut short left under that name is overwritten, or
// cleared first where its read-only bit refuses the copy.
CString MakeCopyBeside(const CString& source, const CString& target, CFileMover* mover) {
  const CString copy = FolderOf(target) + kNewCopyName;
  if (copy.GetLength() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return CString();
  }
  if (BringBytes(source, copy, mover, true)) return copy;
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    DiscardCopy(copy);
    if (BringBytes(source, copy, mover, true)) return copy;
  }
  DiscardCopy(copy);
  return CString();
}

// The target cannot be replaced by a rename: move it aside, or have the
// complete new copy take its place at the next restart.
PlacementResult ReplaceTargetInUse(const CString& copy, const CString& target) {
  CString oldName = target + ".old";
  if (PathExists(oldName) && !DeleteFileA(oldName)) {
    ScheduleDeleteAtRestart(oldName);
    oldName = target + ".old2";
    DeleteFileA(oldName);
  }

  if (MoveFileA(target, oldName)) {
    if (MoveFileA(copy, target)) {
      ScheduleDeleteAtRestart(oldName);
      return kPlacedNow;
    }
    // The old file takes its name back rather than wait for its deletion.
    const CLastErrorKept kept;
    MoveFileA(oldName, target);
    DiscardCopy(copy);
    return kNotPlaced;
  }

  // Nothing is scheduled before the new file exists beside the target: a
  // deletion without its replacement would lose the file at the restart.
  const CString newName = target + ".new";
  DeleteFileA(newName);
  if (!MoveFileA(copy, newName)) {
    DiscardCopy(copy);
    return kNotPlaced;
  }
  if (ScheduleReplacementAtRestart(newName, target)) return {FALSE, Placement::kAfterRestart};
  // A new file that nothing will move is of no use to anyone.
  DiscardCopy(newName);
  return kNotPlaced;
}

// No earlier file to protect: the copy goes straight to its name, and one
// that breaks off is deleted again. (A run killed during that copy leaves a
// part under the name, which the install log lists for the uninstaller and
// which the next run replaces like any earlier file.)
PlacementResult CopyToNewName(const CString& source, const CString& target, CFileMover* mover) {
  if (BringBytes(source, target, mover, false)) return kPlacedNow;
  DiscardCopy(target);
  return kNotPlaced;
}

PlacementResult PlaceOneFile(const char* fileName, const char* sourceDir, const char* destDir,
                             const char* installedName, CFileMover* mover) {
  const CString sourceFolder = WithTrailingSeparator(sourceDir);
  const CString destFolder = WithTrailingSeparator(destDir);
  const bool bSameFolder = sourceFolder.CompareNoCase(destFolder) == 0;
  if (bSameFolder && !installedName) return kPlacedNow;
  // A renaming copy inside one folder keeps its source.
  if (bSameFolder) mover = nullptr;

  const CString source = sourceFolder + fileName;
  if (!IsPlainFile(source)) return kNotPlaced;
  const CString target = destFolder + (installedName ? installedName : fileName);
  // Each look-up of a missing name costs a scan of its folder: the target's
  // attributes are read once and serve every test of the steps below.
  const DWORD targetAttributes = GetFileAttributesA(target);
  const bool bTargetExists = targetAttributes != INVALID_FILE_ATTRIBUTES;
  if (bTargetExists) {
    // Copying a file onto itself would truncate it; deleting it would lose it.
    if ((bSameFolder || AreFoldersOne(sourceFolder, destFolder)) && IsSameFile(source, target)) return kPlacedNow;
    // A folder in the way is not ours to move aside.
    if (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return kNotPlaced;
    }
    // A renaming copy in one folder keeps a target that it could not delete.
    if (bSameFolder && (targetAttributes & FILE_ATTRIBUTE_READONLY)) return {TRUE, Placement::kFailed};
  }

  // In an upgrade the earlier file waits in the kept folder until the new
  // version is whole: the new copy goes straight to the free name.
  CKeptAside* keeper = bSameFolder ? nullptr : GetActiveKeeper();
  if (keeper != nullptr && !bTargetExists) {
    if (!keeper->NoteNew(target)) return kNotPlaced;
    return CopyToNewName(source, target, mover);
  }
  // Where it cannot be moved aside (held open), the staged copy below
  // protects it as in any run.
  if (keeper != nullptr && keeper->KeepAside(target)) return CopyToNewName(source, target, mover);

  if (!bTargetExists) return CopyToNewName(source, target, mover);

  // The target is touched only once the new copy is whole.
  const CString copy = MakeCopyBeside(source, target, mover);
  if (copy.IsEmpty()) return kNotPlaced;

  if (bSameFolder) {
    if (ReplaceByRename(copy, target)) return kPlacedNow;
    DiscardCopy(copy);
    return {TRUE, Placement::kFailed};
  }

  SetFileAttributesA(target, targetAttributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  if (ReplaceByRename(copy, target)) return kPlacedNow;

  const PlacementResult result = ReplaceTargetInUse(copy, target);
  // A target that stays keeps its attributes too.
  if (result.m_placement == Placement::kFailed) {
    const CLastErrorKept kept;
    SetFileAttributesA(target, targetAttributes);
  }
  return result;
}

}  // namespace

BOOL InstallFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName) {
  return PlaceOneFile(fileName, sourceDir, destDir, installedName, nullptr).m_bReported;
}

Placement PlaceFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName,
                    CFileMover* mover) {
  return PlaceOneFile(fileName, sourceDir, destDir, installedName, mover).m_placement;
}

NewFilePlacement PlaceNewFile(const char* sourcePath, const char* targetPath) {
  if (!IsPlainFile(sourcePath)) return NewFilePlacement::kFailed;
  if (GetFileAttributesA(targetPath) != INVALID_FILE_ATTRIBUTES) return NewFilePlacement::kTargetExists;
  return CopyToNewName(sourcePath, targetPath, nullptr).m_placement == Placement::kPlaced ? NewFilePlacement::kPlaced
                                                                                          : NewFilePlacement::kFailed;
}

void DiscardNewFile(const char* targetPath) { DiscardCopy(targetPath); }

void SetFileCopier(FileCopier copier) { g_copier = copier; }

void SetFileReplacer(FileReplacer replacer) { g_replacer = replacer; }
