#pragma once
// File operations that Windows carries out at its next start: the delayed
// operations of MoveFileEx, or, where Windows refuses them, the "rename"
// section of WININIT.INI.

void ScheduleDeleteAtRestart(const char* path);
void ScheduleMoveAtRestart(const char* sourcePath, const char* targetPath);
