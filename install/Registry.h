#pragma once
// The two registry primitives. Keys under HKEY_LOCAL_MACHINE "SOFTWARE" are
// always those of the 32-bit view, as Windows shows them to the 32-bit program.
#include <windows.h>

#include "framework/String.h"

// The value's text (read into 260 bytes); empty when the key cannot be
// opened, the value is missing, or it does not fit.
CString ReadRegistryString(HKEY root, const char* subkey, const char* valueName);

// Creates or opens the key and sets the value (null name: the default value)
// as REG_SZ with its terminating zero. True when the value was set.
bool WriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text);
