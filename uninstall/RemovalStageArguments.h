#pragma once
// The command line that the installed uninstaller gives its temporary copy,
// and the installation folder that the copy reads back from it.
#include "framework/String.h"

// The runtime joins the arguments of a started program with single blanks
// and quotes nothing: a path with a blank or a tab goes in double quotes, so
// that the new process's own split gives it back whole.
CString QuoteIfBlank(const char* path);

// Drive and folder of the installed uninstaller's path, ending with its last
// backslash or slash: the installation folder. False, and the folder left
// untouched, for a path that does not fit a path buffer (it would have to be
// cut into another path) and for one that is not fully qualified by a drive
// and a root separator or as a network path: the uninstall makes the
// drive's root the current folder before it removes the installation
// folder, and a relative folder would then name another one.
bool GetUninstallerFolder(const char* uninstallerPath, CString& installDir);

// A plain path on a drive ("X:\...", no share, device form, "." or ".."
// part) whose file name is the installed uninstaller's, "TslUnInst.exe" in
// any case, within a path buffer.
bool IsUninstallerPathForm(const char* uninstallerPath);

// The removal stage's report channel: the number after "-report" (from
// argv[3] on), the handle of a pipe that the installed uninstaller, run with
// "-wait", reads the removal's status from. 0 when there is none, or when
// the text is not a plain decimal number.
unsigned long long FindReportPipeOption(int argc, const char* const* argv);
