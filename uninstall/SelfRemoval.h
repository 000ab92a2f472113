#pragma once
// The uninstaller works in two processes: a running program cannot delete
// its own file nor the folder that holds it, so the installed one hands over
// to a temporary copy of itself, which removes the installation.

#include "core/ExitStatus.h"
#include "core/SetupSettings.h"

// First stage: copies the program into the temporary folder and starts that
// copy with "-delself" and the program's own path (and "-s" in a silent
// run), then ends the process with status 0 at once: the copy waits for
// this process to be gone. With "-wait" it ends instead with the status that
// the copy reports once the removal is done. Returns only when the copy
// could not be made or started; the temporary file is then deleted again.
void StartSelfRemoval(const CSetupSettings& settings);

// Second stage, given the path of the installed uninstaller: waits for the
// first stage to be gone, has its own file deleted at the next restart,
// deletes the installed uninstaller and uninstalls from its folder, tells the
// user unless silent, and returns status 0. A path that does not fit a path
// buffer or is not fully qualified uninstalls nothing: the status of a
// failed run.
//
// With a report pipe (the "-report" handle of a first stage run with
// "-wait"), the copy removes everything but the uninstaller and its folder
// first, reports the removal's status through the pipe (see RemovalStatus.h),
// then waits for the first stage to be gone and removes those two.
ExitStatus RunRemovalStage(const CSetupSettings& settings, const char* uninstallerPath,
                           unsigned long long reportPipe = 0);
