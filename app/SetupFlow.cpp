#include "app/SetupFlow.h"

// The flow (folders, versions, wizard, install run) is not built yet: setup
// mode ends as a completed setup that changed nothing.
int RunSetupFlow() { return 0; }
