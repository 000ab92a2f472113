// Code of core/ that names headers of its own layer and of framework/ below
// it: must build, so that the failure of its twin proves the rule and not a
// broken set-up.
#include "core/InstallLog.h"
#include "framework/String.h"
