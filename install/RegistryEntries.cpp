#include "install/RegistryEntries.h"

#include "app/Vendor.h"
#include "app/Version.h"

const char kProductKey[] = "SOFTWARE\\Corvantis\\Tessaly 6";
const char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6";

std::vector<RegistryEntry> ListRegistryEntries(const CSetupSettings& settings, const CString& displayName) {
  return {
      {kProductKey, "AllUsers", settings.m_bAllUsers ? "B" : "A"},
      {kProductKey, "Path", settings.m_strInstallDir},
      {kAppPathKey, nullptr, settings.m_strInstallDir + "\\TslyCap6.exe"},
      {kUninstallKey, "Contact", "Support"},
      {kUninstallKey, "DisplayName", displayName},
      {kUninstallKey, "DisplayVersion", FormatDisplayVersion(GetSettingsVersion(settings))},
      {kUninstallKey, "Publisher", "Corvantis Technology LLC"},
      {kUninstallKey, "UninstallString", settings.m_strInstallDir + "\\TslUnInst.exe"},
      {kUninstallKey, "URLInfoAbout", kVendorWebSite},
  };
}
