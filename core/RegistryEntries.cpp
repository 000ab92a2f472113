#include "core/RegistryEntries.h"

#include "core/ProductNames.h"
#include "core/Vendor.h"
#include "core/Version.h"

std::vector<RegistryEntry> ListRegistryEntries(const CSetupSettings& settings, const CString& displayName) {
  return {
      {kProductKey, kAllUsersValue, settings.m_bAllUsers ? "B" : "A"},
      {kProductKey, kPathValue, settings.m_strInstallDir},
      {kAppPathKey, nullptr, settings.m_strInstallDir + "\\" + kMainProgramName},
      {kUninstallKey, "Contact", "Support"},
      {kUninstallKey, "DisplayName", displayName},
      {kUninstallKey, "DisplayVersion", FormatDisplayVersion(GetSettingsVersion(settings))},
      {kUninstallKey, "Publisher", "Corvantis Technology LLC"},
      {kUninstallKey, "UninstallString", settings.m_strInstallDir + "\\" + kUninstallerName},
      {kUninstallKey, "URLInfoAbout", kVendorWebSite},
  };
}
