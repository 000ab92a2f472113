#include "uninstall/RemovalStageTarget.h"

#include <windows.h>

#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Registration.h"
#include "uninstall/RemovalStageArguments.h"

namespace {

// A drive of this machine: a mapped share would make the elevated process
// authenticate to a host that someone else chose.
bool IsLocalDrive(const CString& path) {
  const UINT type = GetDriveTypeA(path.Left(3));
  return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK;
}

bool IsPlainFile(const CString& path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// No registration left, for all users or the current user, or one whose
// folder is this one.
bool MatchesRegistration(const CString& folder) {
  if (FindInstallFolderRegisteredIn(HKEY_LOCAL_MACHINE).IsEmpty() &&
      FindInstallFolderRegisteredIn(HKEY_CURRENT_USER).IsEmpty())
    return true;
  return RegistersInstallFolder(HKEY_LOCAL_MACHINE, folder) || RegistersInstallFolder(HKEY_CURRENT_USER, folder);
}

}  // namespace

bool IsOwnUninstaller(const char* uninstallerPath) {
  if (!IsUninstallerPathForm(uninstallerPath)) return false;
  const CString folder = GetParentDir(uninstallerPath);
  return IsLocalDrive(folder) && IsPlainFile(JoinPath(folder, kInstallLogName)) && MatchesRegistration(folder);
}
