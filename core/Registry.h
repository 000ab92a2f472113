#pragma once
// The registry primitives. Keys under HKEY_LOCAL_MACHINE "SOFTWARE" are
// always those of the 32-bit view, as Windows shows them to the 32-bit program.
#include <windows.h>

#include "framework/String.h"

// A text value of an open key, read into bufferBytes bytes. False, and text
// empty, when it is missing or does not fit with its terminator.
bool ReadRegistryText(HKEY key, const char* valueName, DWORD bufferBytes, CString& text);

// The value's text (read into 260 bytes); empty when the key cannot be
// opened, the value is missing, or it does not fit.
CString ReadRegistryString(HKEY root, const char* subkey, const char* valueName);

// Creates or opens the key and sets the value (null name: the default value)
// as REG_SZ with its terminating zero. True when the value was set.
bool WriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text);

// The same, giving Windows' error code: ERROR_SUCCESS when the value was set.
LONG WriteRegistryText(HKEY root, const char* subkey, const char* valueName, const char* text);

// A REG_DWORD value, the same way.
LONG WriteRegistryNumber(HKEY root, const char* subkey, const char* valueName, DWORD number);
