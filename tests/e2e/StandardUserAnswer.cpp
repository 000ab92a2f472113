// Linked into a build of setup.exe that answers "not elevated", as a
// standard user's process would: Wine gives every process administrator
// rights, so the token could never say so here.
#include "core/Elevation.h"

namespace {

bool AnswerNotElevated() { return false; }

// Set during static initialisation, before the program asks.
const bool g_bAnswerSet = (SetElevationAnswer(AnswerNotElevated), true);

}  // namespace
