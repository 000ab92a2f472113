#pragma once
// Everything setup mode does after start-up, on the settings record that the
// entry owns. Returns the status the program ends with: that of the
// installation, or of the reason it stopped (the user, a damaged setup
// folder, missing rights).
#include "core/ExitStatus.h"
#include "core/SetupSettings.h"

ExitStatus RunSetupFlow(CSetupSettings& settings);
