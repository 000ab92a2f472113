#pragma once
// Placing one file from a source folder into a destination folder, over
// whatever file of that name is there: read-only, hidden, or in use (then
// replaced at the next restart of Windows).
#include <windows.h>

#include "core/InstallOutcome.h"

// installedName may be null: the file keeps its name. Nonzero for success;
// also when the target cannot be deleted in a renaming copy inside one folder
// (nothing is copied then), and when source and target are one file (nothing
// is touched). Zero when the new file only waits for the next restart.
BOOL InstallFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName);

// The same placement, telling how the file ended up: in place now, waiting
// under its ".new" name for the next restart, or neither.
Placement PlaceFile(const char* fileName, const char* sourceDir, const char* destDir, const char* installedName);
