#include "core/RegistryEntries.h"

#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Vendor.h"
#include "core/Version.h"

namespace {

// A number as the table holds it: REG_DWORD, its decimal text beside it.
RegistryEntry NumberEntry(const char* key, const char* valueName, unsigned long number) {
  CString text;
  text.Format("%lu", number);
  return {key, valueName, text, true, number};
}

}  // namespace

unsigned long GetEstimatedSizeKb(unsigned long long bytes) {
  const unsigned long long kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return kb > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(kb);
}

std::vector<RegistryEntry> ListRegistryEntries(const CSetupSettings& settings, const CString& displayName,
                                               unsigned long long placedBytes) {
  // Quoted: unquoted, a path with blanks has Windows try "C:\Program.exe"
  // and the other prefixes first.
  const CString uninstaller = "\"" + JoinPath(settings.m_strInstallDir, kUninstallerName) + "\"";
  const unsigned long sizeKb = GetEstimatedSizeKb(placedBytes);
  CString sizeText;
  sizeText.Format("%lu", sizeKb);
  return {
      {kProductKey, kAllUsersValue, settings.m_bAllUsers ? "B" : "A"},
      {kProductKey, kPathValue, settings.m_strInstallDir},
      {kAppPathKey, nullptr, JoinPath(settings.m_strInstallDir, kMainProgramName)},
      {kUninstallKey, "Contact", "Support"},
      {kUninstallKey, "DisplayName", displayName},
      {kUninstallKey, "DisplayVersion", FormatDisplayVersion(GetSettingsVersion(settings))},
      {kUninstallKey, "Publisher", "Corvantis Technology LLC"},
      {kUninstallKey, "UninstallString", uninstaller},
      {kUninstallKey, "URLInfoAbout", kVendorWebSite},
      // What management tools read: how to uninstall without asking, where
      // the product lies, its icon and its size.
      {kUninstallKey, "QuietUninstallString", uninstaller + " -quiet"},
      {kUninstallKey, "InstallLocation", settings.m_strInstallDir},
      {kUninstallKey, "DisplayIcon", "\"" + JoinPath(settings.m_strInstallDir, kMainProgramName) + "\""},
      {kUninstallKey, "EstimatedSize", sizeText, true, sizeKb},
      // The two parts of the version that DisplayVersion shows as numbers,
      // which the App Certification Kit expects of a non-MSI installer.
      NumberEntry(kUninstallKey, "VersionMajor", static_cast<unsigned long>(settings.m_nVerMajor)),
      NumberEntry(kUninstallKey, "VersionMinor", static_cast<unsigned long>(settings.m_nVerMinor)),
  };
}
