#pragma once
// The text of the run log that "-log <file>" asks for: one line per event,
// stamped with the local time to the millisecond and the role of the process
// that wrote it. Portable: the Windows side only supplies the time, the
// error texts and the file.
#include "framework/String.h"

// Which process of a run wrote a line: setup.exe, the installed
// uninstaller, its temporary copy, or the self-extracting package.
enum class LogRole { kSetup, kUninstaller, kRemovalStage, kPackage };

const char* GetLogRoleName(LogRole role);

struct LogTime {
  int m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond, m_nMilliseconds;
};

// "2026-12-14 22:41:36.123 setup: text", ending with CR LF. A line break
// inside the text is written as "\n", so that one event stays one line.
CString FormatLogLine(const LogTime& time, LogRole role, const char* text);

// A failed step: `step` what was tried, `subject` on what (a path, a key),
// `error` the Windows error code and `errorText` its text (may be empty):
// "FAILED: delete file "C:\x": error 32 (The process cannot ...)".
CString FormatFailure(const char* step, const char* subject, unsigned long error, const char* errorText);

// The meaning of an exit status, as the README's table gives it.
const char* DescribeExitStatus(int status);
