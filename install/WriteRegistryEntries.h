#pragma once
// Writes every registry entry of the installation that settings describes,
// under the root of this process's rights (GetOwnRegistrationRoot).
// Failures stay silent, as with every registry write.
#include "core/SetupSettings.h"

// placedBytes: the size of the files the installation placed.
void WriteRegistryEntries(const CSetupSettings& settings, unsigned long long placedBytes = 0);
