#include "uninstall/RemovalStageTarget.h"

#include <windows.h>

#include "core/FullPath.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Registry.h"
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

CString WithoutTrailingBackslash(CString folder) {
  while (folder.GetLength() > 3 && folder.EndsWith('\\')) folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

// No registration left, or one whose folder is this one.
bool MatchesRegistration(const CString& folder) {
  const CString registered = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, kPathValue);
  if (registered.IsEmpty()) return true;
  CString full;
  return GetFullPath(registered, full) && WithoutTrailingBackslash(full).CompareNoCase(folder) == 0;
}

}  // namespace

bool IsOwnUninstaller(const char* uninstallerPath) {
  if (!IsUninstallerPathForm(uninstallerPath)) return false;
  const CString folder = GetParentDir(uninstallerPath);
  return IsLocalDrive(folder) && IsPlainFile(JoinPath(folder, kInstallLogName)) && MatchesRegistration(folder);
}
