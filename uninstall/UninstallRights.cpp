#include "uninstall/UninstallRights.h"

#include <windows.h>

#include "core/Elevation.h"
#include "core/LoggedBox.h"
#include "core/ProductNames.h"
#include "core/Registration.h"
#include "core/Registry.h"
#include "framework/ResourceString.h"
#include "res/resource.h"

bool LacksRightsToUninstall(const CString& installDir) {
  // The user's own installation, registered under the user's own key.
  if (FindRegistrationRootOf(installDir) == HKEY_CURRENT_USER) return false;
  const bool allUsers = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, kAllUsersValue) == "B";
  return !MayInstallForScope(allUsers);
}

ExitStatus RefuseUninstallWithoutRights(const CSetupSettings& settings) {
  if (settings.m_bSilent)
    LogBoxNotShown(AfxLoadString(IDS_UNINSTALL_NEEDS_ADMIN));
  else
    ShowLoggedBox(IDS_UNINSTALL_NEEDS_ADMIN, MB_OK | MB_ICONEXCLAMATION);
  return kExitNeedsAdministrator;
}
