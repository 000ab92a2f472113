#pragma once
// The setup options of the command line: the install folder given after
// "-instdir" and the preset flags of the wizard's pages.
#include <functional>

#include "core/SetupSettings.h"

// Whether a file or folder of that name exists.
using PathExistsTest = std::function<bool(const char* path)>;

// Looks at argv[1..argc-1] and sets m_bRunAfter, m_bAllUsers, m_bCurrentUser, m_bAutoStart
// and m_bDesktopIcon; an existing "-instdir" folder replaces m_strInstallDir.
// "-currentuser" clears m_bAllUsers, whatever "-allusers" says. "-elevated"
// (exact case) and the folder after it set m_bElevatedStart and
// m_strChosenDir; that folder is not looked at as an option.
void ReadSetupOptions(int argc, const char* const* argv, CSetupSettings& settings, const PathExistsTest& exists);
