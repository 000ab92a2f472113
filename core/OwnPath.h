#pragma once
// The full path of the running program file.
#include "framework/String.h"

// False, and path left empty, when Windows cannot give the path whole in a
// path buffer: a cut path would name another file.
bool GetOwnProgramPath(CString& path);
