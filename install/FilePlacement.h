#pragma once
// Placing one file from a source folder into a destination folder, over
// whatever file of that name is there: read-only, hidden, or in use (then
// replaced at the next restart of Windows). The new copy is made whole beside
// the target first, so a copy that fails leaves the target as it was.
#include <windows.h>

#include "core/InstallOutcome.h"
#include "install/FileMover.h"

// installedName may be null: the file keeps its name. Nonzero for success;
// also when the target cannot be replaced in a renaming copy inside one
// folder (nothing is copied then), and when source and target are one file
// (nothing is touched). Zero when the new file only waits for the next
// restart, and when the copy fails.
BOOL InstallFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName);

// The same placement, telling how the file ended up: in place now, waiting
// under its ".new" name for the next restart, or neither. Without a mover the
// source is copied and its folder left as it is; with one (a folder that goes
// after the run: the package's own) it is moved where it lies on the
// target's volume, with its new folder's permissions, and copied where it
// cannot be moved.
Placement PlaceFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName,
                    CFileMover* mover = nullptr);

// A file that has no earlier version, placed alone: the source copied
// straight to the target's name, and deleted again where the copy breaks off.
// Nothing but those two names and no state of the program is touched, so
// files of different names may be placed so on several threads at once.
// kTargetExists: a file or folder of the target's name is there, and nothing
// was done (PlaceFile is for it). Full paths; no mover.
enum class NewFilePlacement { kPlaced, kFailed, kTargetExists };
NewFilePlacement PlaceNewFile(const char* sourcePath, const char* targetPath);

// Takes back a file that PlaceNewFile placed, read-only or not.
void DiscardNewFile(const char* targetPath);

// Tests copy in place of CopyFileA (overwriting allowed), to see a copy break
// off part way, as on a disk that fills up; null gives CopyFileA back.
using FileCopier = BOOL (*)(const char* sourcePath, const char* targetPath);
void SetFileCopier(FileCopier copier);

// Tests rename in place of MoveFileExA with MOVEFILE_REPLACE_EXISTING, to
// meet Windows' refusal to replace a read-only file, which Wine does not
// make; null gives MoveFileExA back.
using FileReplacer = BOOL (*)(const char* copyPath, const char* targetPath);
void SetFileReplacer(FileReplacer replacer);
