#pragma once
// The run log that "-log <file>" asks for. Closed, every call here does
// nothing, so a run without the option writes nothing more than before; a
// log that cannot be opened or written never changes what the run does.
// Lines are written in the program's code page, byte for byte as Windows
// gave the paths they name.
#include "core/LogFormat.h"

// Appends to the file (made when missing, never truncated) from here on,
// through the handle that the stage before this one handed on where it did
// (framework/RunLogFile.h). False when it cannot be opened, or elevated is
// not to be trusted: the run goes on without a log.
bool OpenSetupLog(const char* path, LogRole role);
bool IsSetupLogOpen();
// Stops logging; the file stays as written.
void CloseSetupLog();

// The next process this one starts writes through the same handle; ended
// once it has started.
void HandOnSetupLog();
void EndSetupLogHandOn();

// What Windows answered when the elevated run turned on its redirection
// trust policy, for the header.
void NoteRedirectionTrust(const char* answer);

// One line of text, or one formatted by printf rules.
void LogLine(const char* text);
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The one failure point: every step whose result the engines would
// otherwise drop reports it here with what was tried, on what, and the
// Windows error code; the line carries the code's text. Nothing else
// changes: the step's caller goes on as before.
void ReportFailure(const char* step, const char* subject, unsigned long error);

// How many failures were reported since the process started, for the
// uninstaller's status; failures on the spared subject (the uninstaller's
// own file, which goes later) are logged but not counted.
unsigned long GetReportedFailureCount();
void SetSparedFailureSubject(const char* subject);

// The first lines of a run: version, command line, Windows, elevation, the
// redirection trust policy, how the log was opened, the setup folder and
// "sfxname".
void LogRunHeader();
// The last line: the exit status and its meaning.
void LogRunEnd(int status);

// The text Windows gives for an error code, without its line end.
CString GetErrorText(unsigned long error);
