#pragma once
// The package's own lines in setup's run log ("-log <file>"): its command
// line, setup's start, its messages and its status. The file is opened once,
// as setup opens it (framework/RunLogFile.h: elevated, never through a link,
// a second hard link or another user's file; shared for reading alone),
// every line is written through that handle, and setup is handed the same
// handle rather than opening the file again. A log that cannot be opened
// or written changes nothing of the run.
#include "sfx/WideText.h"

// `path` is the log's full path.
void OpenPackageLog(const WideText& path);
bool IsPackageLogOpen();
// The log's handle, for the list of handles setup inherits;
// INVALID_HANDLE_VALUE when no log is open.
void* PackageLogHandle();
// One line: the local time, "package: " and the text kept on its line.
void WritePackageLog(const WideText& text);

// Setup, started between the two, writes through the package's handle.
void HandOnPackageLog();
void EndPackageLogHandOn();
