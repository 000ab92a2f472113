#pragma once
// Where an installation's registry entries live. A process with
// administrator rights registers every installation under
// HKEY_LOCAL_MACHINE, for all users or for the current user alone; one
// without them may not write there and registers its installation, which
// is for the current user, under HKEY_CURRENT_USER.
#include <windows.h>

#include "framework/String.h"

// HKEY_LOCAL_MACHINE when this process holds administrator rights, else
// HKEY_CURRENT_USER.
HKEY GetOwnRegistrationRoot();

// "HKLM", "HKCU" or "HKCR", for the run log.
const char* NameRegistryRoot(HKEY root);

// The folder registered under root: "Path" of the product key, else the
// App Paths entry's text before "\TslyCap6.exe"; one trailing backslash
// removed. Empty when none is registered there.
CString FindInstallFolderRegisteredIn(HKEY root);

// True when root registers the installation in `folder` (any case, with or
// without a trailing backslash).
bool RegistersInstallFolder(HKEY root, const CString& folder);

// The root that registers the installation in `folder`: the current user's
// when that user's own entries name it, else HKEY_LOCAL_MACHINE.
HKEY FindRegistrationRootOf(const CString& folder);
