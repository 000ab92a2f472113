#include "core/Elevation.h"

#include "framework/TokenElevation.h"

namespace {

ElevationAnswer g_pfnElevationAnswer = nullptr;

}  // namespace

bool IsProcessElevated() { return g_pfnElevationAnswer != nullptr ? g_pfnElevationAnswer() : IsTokenElevated(); }

void SetElevationAnswer(ElevationAnswer answer) { g_pfnElevationAnswer = answer; }

bool MayInstallForScope(bool allUsers) { return !allUsers || IsProcessElevated(); }
