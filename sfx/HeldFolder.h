#pragma once
// The unpack folder is made and held open in one step, and held until
// setup has ended, without delete sharing: nobody can rename it away and
// put another folder in its place, neither between its making and its
// holding nor later, so the setup.exe that the package wrote, checked and
// starts is its own. Setup is handed the same handle (its value in
// TSL_PACKAGE_FOLDER_HANDLE), which tells it for certain that it runs from
// the package's own folder.
#include <windows.h>

#include "sfx/WideText.h"

// Enough to list the folder and read its identity, nothing that changes it.
constexpr DWORD kHeldFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// A new folder at `path` with the descriptor of `security` (null:
// inherited), made and opened at once; INVALID_HANDLE_VALUE when it could
// not be made, with GetLastError ERROR_ALREADY_EXISTS where the name is
// taken.
HANDLE MakeHeldFolder(const WideText& path, SECURITY_ATTRIBUTES* security);
