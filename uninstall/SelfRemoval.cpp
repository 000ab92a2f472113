#include "uninstall/SelfRemoval.h"

#include <cstdlib>

// Removal is not built yet: the first stage reports that no copy was
// started, and the second stage ends at once, through the normal exit.
void StartSelfRemoval() {}

void RunRemovalStage(const char* /*uninstallerPath*/) { std::exit(0); }
