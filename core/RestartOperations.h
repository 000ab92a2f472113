#pragma once
// File operations that Windows carries out at its next start: the delayed
// operations of MoveFileEx, or, where Windows refuses them, the "rename"
// section of WININIT.INI.

void ScheduleDeleteAtRestart(const char* path);
void ScheduleMoveAtRestart(const char* sourcePath, const char* targetPath);

// The same, telling whether Windows will carry the operation out: recorded
// as a delayed operation, or in WININIT.INI on Windows 9x (the NT family never
// reads that file, though the entry is written all the same).
bool TryScheduleDeleteAtRestart(const char* path);
bool TryScheduleMoveAtRestart(const char* sourcePath, const char* targetPath);

// The replacement of a file in use by a new one beside it: the target's
// deletion, then the move of the new file onto it. Both are scheduled or
// neither is: when one would not be carried out, the other is taken back, so
// that the target is not lost at the restart. True when both will be done.
bool ScheduleReplacementAtRestart(const char* newPath, const char* targetPath);

// Takes the last delayed operation of this source and target (null: a
// deletion) out of Windows' list again, from whichever of its values holds
// it. False when none does.
bool TakeBackRestartOperation(const char* sourcePath, const char* targetPath);

// Appends "key=value" to the "rename" section of the given profile file (a
// bare name lies in the Windows folder). False when the section, with the new
// entry, would not fit into its buffer: then the file stays as it was.
bool AppendRenameEntry(const char* iniFile, const char* key, const char* value);

// Takes the last entry "key=value" out of that section again. False when it
// is not there or the section cannot be read whole.
bool RemoveRenameEntry(const char* iniFile, const char* key, const char* value);

// Whether Windows will delete the file at its next start: a delayed
// deletion recorded for its full path.
bool IsDeletionPendingAtRestart(const char* path);
