#include "core/SetupSettings.h"

CSetupSettings SetupSettings;
