#pragma once
#include "framework/String.h"

// Folder of the running executable; empty when its path has no backslash or
// does not fit a path buffer.
CString GetModuleDir();

// The Program Files folder that Windows gives a 32-bit program.
CString GetProgramFilesDir();

// The current user's own programs folder (normally
// "%LOCALAPPDATA%\Programs"), whether or not it exists yet; empty when
// Windows names none or its name cannot be spelled in the system code page.
CString GetUserProgramsDir();
