#pragma once
// The shell folders that hold the product's shortcuts, as the Shell Folders
// key names them for all users (HKEY_LOCAL_MACHINE, "Common ...") and for
// one user (that user's key, plain names).
#include <windows.h>

#include "framework/String.h"

enum class ShellFolder { kPrograms, kStartup, kDesktop };

// "Common Programs" or "Programs", and so on.
const char* GetShellFolderValueName(ShellFolder folder, bool allUsers);

// The folder of all users (HKEY_LOCAL_MACHINE, its 32-bit view) or of the
// current user (HKEY_CURRENT_USER); empty when it is not set or does not fit
// the 260-byte buffer.
CString ReadShellFolder(ShellFolder folder, bool allUsers);
