#pragma once
// Texts of the string table in the resource module (AfxGetResourceHandle),
// in the chosen language (framework/ResourceLanguage.h), in the system code
// page. A string the language lacks reads in English; a missing one as empty.
#include <windows.h>

#include "framework/String.h"

// The whole string, however long.
CString AfxLoadString(UINT nID);
// What a buffer of bufferBytes bytes would receive: at most bufferBytes - 1
// bytes, for callers whose texts are bounded by a fixed buffer size.
CString LoadStringInto(UINT nID, int bufferBytes);
