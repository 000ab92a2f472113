#pragma once
// The shortcuts of the product's fixed name in a loaded profile that is not
// the uninstaller's own. Whoever signed in with that profile may have
// written its shell folders, so only folders inside the profile's own
// folder and reached through no link are visited, and in the group only the
// shortcuts that setup makes are deleted, never whatever else lies there.
#include <windows.h>

#include "framework/Handles.h"

// The profile's Shell Folders key, taken over and closed before the group is
// removed, and the SID that names the profile under HKEY_USERS.
void RemoveForeignProfileShortcuts(UniqueRegKey shellFolders, const char* sid);
