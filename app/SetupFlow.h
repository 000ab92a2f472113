#pragma once
// Everything setup mode does after start-up, on the settings record that the
// entry owns. Returns the status the program ends with: that of the
// installation, or of the reason it stopped (the user, a damaged setup
// folder, missing rights).
#include "core/ExitStatus.h"
#include "core/SetupSettings.h"

// Ends the running copies of the application, with the user's leave where
// it is asked: kExitCompleted to go on, else the status to stop with.
using RunningCopiesStep = ExitStatus (*)(const CSetupSettings& settings);

// endRunningCopies, when given, runs once every refusal that changes nothing
// has passed, just before the installation; a caller that ended the copies
// already gives none.
ExitStatus RunSetupFlow(CSetupSettings& settings, RunningCopiesStep endRunningCopies = nullptr);
