#pragma once
// The program group of an earlier installation, read back from the
// "Shell Link: " records of its install log.
#include "framework/String.h"

// Every link that lies below the Programs folder but not in the Startup
// folder names the group as its folder relative to Programs; the last such
// record decides. The group stays as it was when the log cannot be opened or
// no record qualifies.
void RecoverGroupFromLog(const char* logPath, const CString& programsDir, const CString& startupDir, CString& group);
