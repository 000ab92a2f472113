#pragma once
// The install folder of an installation for all users outside Program
// Files gets Program Files' permissions (FolderRightsRule.h) before anything
// is placed in it, so that everything placed there inherits them.
#include "core/SetupSettings.h"

// Owner Administrators; SYSTEM and Administrators full control, Users read
// and run, each inherited by files and folders; nothing inherited from the
// folder above.
inline constexpr char kProgramFilesRights[] = "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Makes the folder with those permissions when it is missing, or sets them
// on it, through a handle to the folder itself (a link there is refused,
// never followed). Nothing for other installations.
void SecureInstallFolder(const CSetupSettings& settings);
