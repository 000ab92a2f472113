#include "core/Registration.h"

#include "core/Elevation.h"
#include "core/ProductNames.h"
#include "core/Registry.h"

namespace {

CString WithoutTrailingBackslash(const CString& folder) {
  return folder.EndsWith('\\') ? folder.Left(folder.GetLength() - 1) : folder;
}

}  // namespace

HKEY GetOwnRegistrationRoot() { return IsProcessElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

const char* NameRegistryRoot(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKLM";
  if (root == HKEY_CURRENT_USER) return "HKCU";
  if (root == HKEY_CLASSES_ROOT) return "HKCR";
  return "HKU\\<profile>";
}

CString FindInstallFolderRegisteredIn(HKEY root) {
  CString folder = ReadRegistryString(root, kProductKey, kPathValue);
  if (folder.IsEmpty()) {
    const CString appPath = ReadRegistryString(root, kAppPathKey, "");
    const int program = appPath.Find(CString("\\") + kMainProgramName);
    folder = program >= 0 ? appPath.Left(program) : CString();
  }
  return WithoutTrailingBackslash(folder);
}

bool RegistersInstallFolder(HKEY root, const CString& folder) {
  const CString registered = FindInstallFolderRegisteredIn(root);
  return !registered.IsEmpty() && registered.CompareNoCase(WithoutTrailingBackslash(folder)) == 0;
}

HKEY FindRegistrationRootOf(const CString& folder) {
  return RegistersInstallFolder(HKEY_CURRENT_USER, folder) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}
