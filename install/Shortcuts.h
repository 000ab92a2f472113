#pragma once
// The program group and the shortcuts of an installation. Every saved link
// and the group folder are recorded in the install log, so that a later
// setup and the uninstaller can take them away again.
#include <windows.h>

#include "core/SetupSettings.h"

// The calling thread must be in a COM apartment (CComApartment) for all of
// these: setup holds one for its whole run.

// Makes one shell link to targetPath, saved as linkPath, with workingDir as
// its working folder (null: none). A saved link is recorded in the install
// log of settings.m_strInstallDir. Returns the result of the last shell call: the failing creation or
// query, or the save. A link path that does not fit the shell's 260 wide
// characters is never saved: the result is then an error of its own.
HRESULT CreateShortcut(const CSetupSettings& settings, const char* targetPath, const char* linkPath, const char* workingDir);

// Makes the program group below the Programs folder with its four links,
// and the desktop and startup links the settings ask for. Normalises
// settings.m_strGroupName, and clears m_bAllUsers when the all-users
// Programs folder is unknown.
void CreateShortcutSet(CSetupSettings& settings);
