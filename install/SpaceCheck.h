#pragma once
// Whether the payload fits on the install folder's volume, asked before the
// installation changes anything: the room its copies take at their peak, less
// the files they replace, against the room the volume gives this user.
#include <cstdint>

#include "core/InstallSpace.h"
#include "core/SetupSettings.h"

// Reads the folders of the settings; touches nothing. The plan is counted as
// the install run carries it out: the install log first, then the list's
// copies ("File Copy x64: " only on 64-bit Windows, "File Copy ind: "
// always, since only a run can tell whether the machine has the library),
// then the settings files beside a self-extracting archive.
InstallSpace MeasureInstallSpace(const CSetupSettings& settings);

// Tests answer the volume's free space in place of the volume, for the
// folder it is asked of; false: the volume cannot tell. Null restores the
// volume's own answer.
using FreeSpaceAnswer = bool (*)(const char* folder, uint64_t& freeBytes);
void SetFreeSpaceAnswer(FreeSpaceAnswer answer);
