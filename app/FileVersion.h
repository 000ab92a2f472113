#pragma once
// Reads the four parts of a file's version into the settings record's
// version fields; all four stay 0 when the file is missing or has no
// version information.
void ReadFileVersion(const char* path);
