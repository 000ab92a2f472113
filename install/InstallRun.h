#pragma once
// Everything setup does to the machine, in one fixed order, from the
// settings it is given. Every step is attempted whatever became of the others;
// the outcome tells whether the application's files are all in place (or
// wait for the next restart) and whether a restart is needed.
#include "core/InstallOutcome.h"
#include "core/InstallProgress.h"
#include "core/SetupSettings.h"

// Reads the folders, the flags and the version; the shortcut set may change
// the group name (normalised) and the scope (see install/Shortcuts.h). The
// progress, when given, hears of each file and each step of the payload.
InstallOutcome RunInstall(CSetupSettings& settings, CInstallProgress* progress = nullptr);
