#pragma once
#include "framework/String.h"

// The Program Files folder from the registered value, or, when there is
// none, "Program Files" at the root of the Windows folder's drive; never
// with a trailing backslash.
CString ChooseProgramFilesDir(const CString& registered, const CString& windowsDir);
