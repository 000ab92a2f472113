#pragma once
#include "framework/String.h"

// The Program Files folder from the registered value, or, when there is
// none, "Program Files" at the root of the Windows folder's drive; never
// with a trailing backslash.
CString ChooseProgramFilesDir(const CString& registered, const CString& windowsDir);

// The user's own programs folder: Windows' known folder where it has one
// (Windows 7 on), else "Programs" in the user's local application data, its
// documented place; empty when neither is known. Never with a trailing
// backslash.
CString ChooseUserProgramsDir(const CString& knownFolder, const CString& localAppData);
