#pragma once
// Whether a name is there on the file system, asked once per call: the
// answer can change the moment it is given, so callers that act on it still
// check what their action returns.

// Anything at all: a file, a folder, a link.
bool PathExists(const char* path);

// A folder (or a link to one).
bool FolderExists(const char* path);
