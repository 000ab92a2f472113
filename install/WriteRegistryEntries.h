#pragma once
// Writes every registry entry of the installation that SetupSettings
// describes. Failures stay silent, as with every registry write.
void WriteRegistryEntries();
