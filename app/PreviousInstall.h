#pragma once
// What a setup learns of an earlier installation from the registry and its
// install log.
#include <windows.h>

#include "core/SetupSettings.h"
#include "framework/String.h"

// An earlier installation: its folder, without a trailing backslash (empty
// when none is registered), and the root that registers it.
struct PreviousInstall {
  CString m_strFolder;
  HKEY m_hRoot = HKEY_LOCAL_MACHINE;
};

// With administrator rights the one registered under HKEY_LOCAL_MACHINE;
// without them the current user's own (HKEY_CURRENT_USER) where there is
// one, else that of HKEY_LOCAL_MACHINE.
PreviousInstall FindPreviousInstall();

// Its folder alone.
CString FindPreviousInstallFolder();

// Its "AllUsers" value, beside its "Path", is "B".
bool WasPreviousInstallForAllUsers(const PreviousInstall& previous);

// Sets settings.m_strGroupName from the earlier installation's log in
// settings.m_strInstallDir ("TslUnInst.log", else "install.log"), with the
// Programs and Startup folders of the scope in m_bAllUsers.
void RecoverEarlierGroup(CSetupSettings& settings);
