#pragma once
// The exit status of setup.exe, in the codes deployment tools read from
// installers: where the program has no status of its own to give, it tells
// completed, stopped by the user, failed, or completed but waiting for a
// restart.
#include "core/InstallOutcome.h"

enum ExitStatus : int {
  kExitCompleted = 0,
  kExitDamagedSetup = 1,
  kExitFolderNotWritable = 5,  // ERROR_ACCESS_DENIED: the install folder cannot be written; nothing was changed
  kExitDiskFull = 112,  // ERROR_DISK_FULL: the installation does not fit; nothing was changed
  kExitNeedsAdministrator = 740,  // an installation for all users without the rights for it
  kExitFolderNotSpellable = 1113,  // ERROR_NO_UNICODE_TRANSLATION: setup's own path lost letters to the code page
  kExitUserStopped = 1602,
  kExitInstallFailed = 1603,
  // ERROR_INSTALL_ALREADY_RUNNING, which deployment tools retry by default:
  // "-noclose" found a running copy of the application; nothing was changed.
  kExitRunningCopiesLeftOpen = 1618,
  kExitRestartNeeded = 3010,
};

// A file that could not be placed outweighs a pending restart.
ExitStatus ExitStatusOf(const InstallOutcome& outcome);
