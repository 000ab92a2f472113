#include "app/RunningCopies.h"

// The instance list does not exist yet: no other copy is known, so there is
// nothing to ask and nothing to end.
bool CloseRunningCopies(bool /*setupMode*/) { return true; }
