#pragma once
// An installation for all users lives in HKEY_LOCAL_MACHINE, Program Files
// and the all-users folders. A process without administrator rights would
// remove only the little it may and then report the product gone: it is
// refused before anything is touched.
#include "core/ExitStatus.h"
#include "core/SetupSettings.h"
#include "framework/String.h"

// The installation in installDir is registered as one for all users
// ("AllUsers" "B" under HKEY_LOCAL_MACHINE) and this process lacks the
// rights for it. One that the user's own entries register is the user's.
bool LacksRightsToUninstall(const CString& installDir);

// Says so unless silent (string 28), and gives the status to end with.
ExitStatus RefuseUninstallWithoutRights(const CSetupSettings& settings);
