#pragma once
// The paths that file removal searches, deletes and climbs, composed within
// the Windows path limit: a path that would not fit is refused, never cut.
#include "framework/String.h"

// Bytes of a path buffer, the terminator included.
constexpr int kPathBufferSize = 260;

// The folder part of a file pattern: everything up to and including its last
// backslash or slash; empty for a bare name or pattern.
CString GetPatternFolderPart(const char* pattern);

// The folder, a backslash unless the folder is empty or already ends with a
// backslash or slash, then the pattern. False when it would not fit.
bool ComposeSearchPath(const char* folder, const char* pattern, CString& searchPath);

// One match of a search: the folder with the same separator rule, the
// pattern's folder part, then the match's name. False when it would not fit.
bool ComposeMatchPath(const char* folder, const char* pattern, const char* fileName, CString& filePath);

// A folder that a log names relative to a base folder: base, "\", relative
// folder. False when it would not fit.
bool ComposeSubfolderPath(const char* baseDir, const char* subfolder, CString& folderPath);

// The next folder of a climb towards the root: the parent folder, or empty
// where the climb ends. A bare drive ("C:") ends it, since that names the
// drive's current folder rather than its root.
CString GetClimbParent(const char* folder);
