#pragma once
// The four parts of a file's version; all four 0 when the file is missing or
// has no version information.
#include <vector>

#include "core/Version.h"
#include "core/VersionNames.h"

CVersion ReadFileVersion(const char* path);

// The company, product and original file names of each language that the
// file's version record lists; empty when the file has no record.
std::vector<CVersionNames> ReadFileVersionNames(const char* path);
