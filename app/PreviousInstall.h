#pragma once
// What a setup learns of an earlier installation from the registry and its
// install log.
#include "core/SetupSettings.h"
#include "framework/String.h"

// The folder of an earlier installation, without a trailing backslash;
// empty when none is registered.
CString FindPreviousInstallFolder();

// Sets settings.m_strGroupName from the earlier installation's log in
// settings.m_strInstallDir ("TslUnInst.log", else "install.log"), with the
// Programs and Startup folders of the scope in m_bAllUsers.
void RecoverEarlierGroup(CSetupSettings& settings);
