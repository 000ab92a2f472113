#pragma once
// What a setup learns of an earlier installation from the registry and its
// install log.
#include "framework/String.h"

// The folder of an earlier installation, without a trailing backslash;
// empty when none is registered.
CString FindPreviousInstallFolder();

// Sets SetupSettings.m_strGroupName from the earlier installation's log in
// SetupSettings.m_strInstallDir ("TslUnInst.log", else "install.log"),
// with the Programs and Startup folders of the scope in m_bAllUsers.
void RecoverEarlierGroup();
