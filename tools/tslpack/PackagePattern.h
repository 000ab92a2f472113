#pragma once
// How `tslpack make` matches --x64 and --if-absent against the application
// folder's files: a pattern with a folder part ("bin\*.dll", "bin/*.dll")
// against the file's path relative to the application folder, part by part,
// a wildcard never reaching across a "\"; a bare pattern ("*.dll",
// "msvcp140.dll") against the file's name, in any folder. Letter case does
// not count, as on Windows.
#include <string>

// `relativeName` with "\" between its parts.
bool MatchesPackagePattern(const std::string& relativeName, const std::string& pattern);
