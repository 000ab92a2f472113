#pragma once
// The four parts of a file's version; all four 0 when the file is missing or
// has no version information.
#include "core/Version.h"

CVersion ReadFileVersion(const char* path);
