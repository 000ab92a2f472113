#include "app/SetupSettings.h"

CSetupSettings SetupSettings;
