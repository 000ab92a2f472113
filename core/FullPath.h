#pragma once
// Paths as Windows resolves them, and compared as its file system compares
// names.
#include "framework/String.h"

// The full path Windows makes of `path` ("." and ".." resolved, against the
// current folder); false when it cannot, or when the result does not fit
// MAX_PATH.
bool GetFullPath(const char* path, CString& fullPath);

// `text` begins with `prefix`, without regard to case.
bool StartsWithNoCase(const CString& text, const CString& prefix);
