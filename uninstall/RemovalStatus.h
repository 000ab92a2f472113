#pragma once
// What the uninstaller, run with "-wait", reports once the removal is done
// but for its own file and folder.
#include "core/ExitStatus.h"

// 1603 when a failure was reported on the way (the log names it); else 3010
// when something in the installation folder (the uninstaller's own file
// aside) waits for its deletion at the next restart; else 0. What else stays
// in the folder is no part of the product (a file of the user's own) and is
// logged as kept.
ExitStatus DecideRemovalStatus(bool failed, const char* installDir, const char* uninstallerPath);
