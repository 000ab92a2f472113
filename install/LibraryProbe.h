#pragma once
// Whether Windows would find a library of this name somewhere other than
// the setup folder, by its usual search order.
#include "framework/String.h"

bool IsLibraryOnMachine(const CString& sourceDir, const CString& libraryName);
