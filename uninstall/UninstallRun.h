#pragma once
// Removes one installation from the machine, given only its folder: the
// registry entries and image types, what the install logs name, the log,
// the folder, and the shortcuts and group of the product's fixed name of
// all users and of every loaded profile. Nothing is reported; whatever
// cannot be removed stays.

// installDir ends with a backslash: the log names are appended directly.
void RunUninstall(const char* installDirWithBackslash);
