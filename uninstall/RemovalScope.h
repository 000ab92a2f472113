#pragma once
// The folders that one installation owns, for its removal by the install
// log: the install folder and its scope's shell folders (Programs, Desktop,
// Startup), all users' for an installation for all users, the current
// user's for one for the current user.
#include <vector>

#include "uninstall/OwnedPaths.h"

enum class InstallScope { kAllUsers, kCurrentUser, kUnknown };

// As the registration of the installation in `installDir` says: the
// current user's for one registered under HKEY_CURRENT_USER, else
// HKEY_LOCAL_MACHINE's "AllUsers" ("B" or "A"); kUnknown when none is left,
// as after a removal that was ended half-way. Read it before the registry
// entries go.
InstallScope ReadRegisteredScope(const char* installDir);

// The install folder and the scope's shell folders, each as a full path
// without a trailing backslash; a folder that is not set is left out. An
// unknown scope owns both sets of shell folders: the run that finishes a
// removal cannot tell which the installation used, and neither is anybody
// else's to write.
std::vector<OwnedFolder> ListOwnedFolders(const char* installDir, InstallScope scope);

// The install folder alone, for the file records.
std::vector<OwnedFolder> ListInstallFolder(const char* installDir);
