#pragma once
// Taking the product out of the registry: its own keys, and the image types
// that the application had taken over.

#include <windows.h>

#include "framework/String.h"

// The entries of the installation in installDir, registered under
// registrationRoot (FindRegistrationRootOf). HKEY_LOCAL_MACHINE: the settings
// key of the machine, of the current user and of every loaded profile (but
// a user's key that registers that user's own installation in another
// folder), the maker key where nothing else is left under it, the document
// type, the uninstall entry and the application path entry.
// HKEY_CURRENT_USER: the same entries of the current user alone.
void RemoveRegistryEntries(HKEY registrationRoot, const CString& installDir);

// Those of HKEY_LOCAL_MACHINE, every user's settings key included.
void RemoveRegistryEntries();

// Gives every image type that the application owns back to the program
// that had it before, and tells the shell once when any type changed.
void RestoreImageAssociations();

// The work of RestoreImageAssociations without telling the shell; true
// when any type changed.
bool RestoreOwnedAssociations();
