#pragma once
// Folder arithmetic on ANSI paths; a trail byte that equals a backslash or a
// slash is never taken for one.
#include "framework/String.h"

// The path without its last component (one trailing backslash ignored);
// empty for a null path, a bare name, or a path whose only backslash is its
// first character.
CString GetParentDir(const char* path);

// The name inside the folder: one backslash between them, none added after a
// folder that ends in one (a drive's root).
CString JoinPath(const CString& folder, const char* name);

// Cleans a folder typed or stored by a user: slashes become backslashes, and
// blanks, tabs, line breaks and backslashes are trimmed at both ends.
void NormalizePath(CString& path);
