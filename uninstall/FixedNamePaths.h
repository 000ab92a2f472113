#pragma once
// Where the shortcuts and the program group of the product's fixed name lie
// in a shell folder. The paths share the 512-byte buffer that the folder's
// registry value is read into: one that would not fit is refused, never cut.
#include "framework/String.h"

// Bytes of the buffer, the terminator included.
constexpr int kShellValueBufferSize = 512;

// folder + "\Tessaly 6.lnk". False when it would not fit.
bool ComposeFixedNameLink(const char* folder, CString& linkPath);

// folder + "\Tessaly 6\". False when it would not fit.
bool ComposeFixedNameGroup(const char* folder, CString& groupPath);

// The association value names the application's own program.
bool CarriesOwnershipMark(const char* associationValue);
