#pragma once
// Setup started again through Windows' elevation prompt, when a person
// without administrator rights chooses "Install for All Users": the same
// program file from the same setup folder, with the choices made so far.
// This run then installs nothing; it waits for that setup and ends with its
// status, so that a self-extracting package keeps its files until then.
#include <windows.h>
#include <shellapi.h>

#include "core/ExitStatus.h"
#include "core/SetupSettings.h"
#include "framework/String.h"

// Asks Windows to start this program again elevated (the verb "runas"), in
// the setup folder, with this run's arguments, "-allusers" and the folder
// chosen on the page (empty: none). True when it started; false when the
// person declined the prompt or Windows could not start it.
bool StartElevatedSetup(const CSetupSettings& settings, const CString& chosenFolder, HWND owner);

// Waits for the setup that StartElevatedSetup started and gives its status;
// kExitInstallFailed when there is none or its status cannot be read.
ExitStatus WaitForElevatedSetup();

// Tests answer in place of ShellExecuteExA; null restores it.
using ElevatedStartCall = BOOL(WINAPI*)(SHELLEXECUTEINFOA* info);
void SetElevatedStartCall(ElevatedStartCall call);
