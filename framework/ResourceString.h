#pragma once
// Texts of the string table in the resource module (AfxGetResourceHandle).
// A missing string reads as empty.
#include <windows.h>

#include "framework/String.h"

// The whole string, however long.
CString AfxLoadString(UINT nID);
// What a buffer of bufferBytes bytes would receive: at most bufferBytes - 1
// bytes, for callers whose texts are bounded by a fixed buffer size.
CString LoadStringInto(UINT nID, int bufferBytes);
