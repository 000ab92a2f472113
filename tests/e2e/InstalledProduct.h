#pragma once
// What an installation left, read back as another program would: values
// of the product's registry entries (32-bit view of HKEY_LOCAL_MACHINE) and
// the shortcut files of a program group.
#include <vector>

#include "framework/String.h"

// "<missing>" when the key or value cannot be read.
CString ReadMachineValue(const char* key, const char* name);
// The same under HKEY_CURRENT_USER, where an installation without
// administrator rights is registered.
CString ReadUserValue(const char* key, const char* name);

inline const char kProductKeyPath[] = "SOFTWARE\\Corvantis\\Tessaly 6";
inline const char kAppPathKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe";
inline const char kUninstallKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6";

// The four link names of a program group, in the order they are made.
std::vector<CString> GroupLinkNames();
