#pragma once
// Writes every registry entry of the installation that settings describes.
// Failures stay silent, as with every registry write.
#include "core/SetupSettings.h"

void WriteRegistryEntries(const CSetupSettings& settings);
