#pragma once
// File operations that Windows carries out at its next start: the delayed
// operations of MoveFileEx, or, where Windows refuses them, the "rename"
// section of WININIT.INI.

void ScheduleDeleteAtRestart(const char* path);
void ScheduleMoveAtRestart(const char* sourcePath, const char* targetPath);

// The same, telling whether the operation was recorded in either place.
bool TryScheduleDeleteAtRestart(const char* path);
bool TryScheduleMoveAtRestart(const char* sourcePath, const char* targetPath);

// Appends "key=value" to the "rename" section of the given profile file (a
// bare name lies in the Windows folder). False when the section, with the new
// entry, would not fit into its buffer: then the file stays as it was.
bool AppendRenameEntry(const char* iniFile, const char* key, const char* value);
