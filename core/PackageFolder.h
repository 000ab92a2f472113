#pragma once
// Whether setup runs from the package's own unpack folder, known for certain:
// the package hands setup a directory handle of that folder, which it holds
// open without delete sharing until setup has ended, and names its value in
// TSL_PACKAGE_FOLDER_HANDLE. Only then may the payload be moved out of the
// folder rather than copied; any other setup folder is never altered.

// Reads the variable and removes it from the environment, so that no
// program setup starts inherits it: the program asks once, at its start, and
// keeps the answer in its settings. True only when the value names a handle
// of this process that is a directory on disk with the identity (volume
// serial number and file index) of setupFolder.
bool IsOwnPackageFolder(const char* setupFolder);
