#include "tools/tslpack/DeployFiles.h"

#include <glib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ProductNames.h"
#include "core/RegistryEntries.h"
#include "core/SetupSettings.h"
#include "core/Vendor.h"
#include "tools/tslpack/FolderFiles.h"
#include "tools/tslpack/PeFacts.h"
#include "tools/tslpack/PeVersion.h"
#include "tools/tslpack/ReturnCodes.h"

namespace fs = std::filesystem;

namespace {

const char kManifestVersion[] = "1.10.0";
const char kLocale[] = "en-US";
// String 15 of the setup program's table, the uninstall entry's DisplayName.
const char kDisplayName[] = "Tessaly 6";
// The switches of the deployment command line: no window at all; no wizard
// but its progress; the log file.
const char kSilentSwitch[] = "-quiet";
const char kSilentWithProgressSwitch[] = "-s";
const char kLogSwitch[] = "-log \"<LOGPATH>\"";
// Where a silent first installation goes: the 32-bit Program Files folder.
const char kDefaultFolderOn64Bit[] = "%ProgramFiles(x86)%\\Tessaly 6";
const char kProgramFilesFolder[] = "%ProgramFiles%\\Tessaly 6";
// A user-context deployment: a first installation for the current user
// alone, into that user's programs folder, registered under
// HKEY_CURRENT_USER.
const char kCurrentUserSwitch[] = "-currentuser";
const char kUserFolder[] = "%LOCALAPPDATA%\\Programs\\Tessaly 6";

std::string Escaped(const std::string& text, bool json) {
  std::string out = "\"";
  for (unsigned char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20 || ch == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, json ? "\\u%04x" : "\\x%02x", ch);
      out += code;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out + "\"";
}

std::string Yaml(const std::string& text) { return Escaped(text, false); }
std::string Json(const std::string& text) { return Escaped(text, true); }

std::string DottedVersion(const CVersion& version) {
  return std::to_string(version.m_nMajor) + "." + std::to_string(version.m_nMinor) + "." +
         std::to_string(version.m_nBuild) + "." + std::to_string(version.m_nRevision);
}

// What the installation writes, taken from the table the install run writes by.
struct Written {
  std::string displayVersion, publisher, productCode, productKey, pathValue;
};

Written ReadWritten(const CVersion& version) {
  CSetupSettings settings;
  SetSettingsVersion(settings, version);
  Written written;
  for (const RegistryEntry& entry : ListRegistryEntries(settings, kDisplayName)) {
    const std::string value = entry.valueName != nullptr ? entry.valueName : "";
    if (std::string(entry.key) == kUninstallKey && value == "DisplayVersion") written.displayVersion = entry.data.Str();
    if (std::string(entry.key) == kUninstallKey && value == "Publisher") written.publisher = entry.data.Str();
  }
  const std::string uninstallKey = kUninstallKey;
  written.productCode = uninstallKey.substr(uninstallKey.rfind('\\') + 1);
  written.productKey = std::string("HKEY_LOCAL_MACHINE\\") + kProductKey;
  written.pathValue = kPathValue;
  return written;
}

std::string ManifestHead(const std::string& kind, const DeployFacts& facts) {
  return "# yaml-language-server: $schema=https://aka.ms/winget-manifest." + kind + "." + kManifestVersion +
         ".schema.json\n# Written by tslpack deploy.\n\nPackageIdentifier: " + Yaml(facts.m_strId) +
         "\nPackageVersion: " + Yaml(DottedVersion(facts.m_version)) + "\n";
}

std::string ManifestTail(const std::string& kind) {
  return "ManifestType: " + kind + "\nManifestVersion: " + kManifestVersion + "\n";
}

std::string VersionManifest(const DeployFacts& facts) {
  return ManifestHead("version", facts) + "DefaultLocale: " + kLocale + "\n" + ManifestTail("version");
}

// The vendor's facts in the order of winget's schema; those not given left out.
std::string LocaleManifest(const DeployFacts& facts) {
  std::string text = ManifestHead("defaultLocale", facts) + "PackageLocale: " + kLocale + "\n";
  for (const VendorField& field : ListVendorFields()) {
    const std::string& value = facts.m_metadata.*field.m_pMember;
    if (!value.empty()) text += std::string(field.m_pszField) + ": " + Yaml(value) + "\n";
  }
  return text + ManifestTail("defaultLocale");
}

// The same package for "winget install --scope user": its own switches make
// a first installation one for the current user.
std::string UserScopeInstaller(const DeployFacts& facts) {
  const std::string currentUser = std::string(" ") + kCurrentUserSwitch;
  return "  - Architecture: " + facts.m_strArchitecture + "\n    Scope: user\n    InstallerUrl: " + Yaml(facts.m_strUrl) +
         "\n    InstallerSha256: " + Yaml(facts.m_strSha256) + "\n    InstallerSwitches:\n      Silent: " +
         Yaml(kSilentSwitch + currentUser) + "\n      SilentWithProgress: " +
         Yaml(kSilentWithProgressSwitch + currentUser) + "\n      Log: " + Yaml(kLogSwitch) + "\n";
}

std::string InstallerManifest(const DeployFacts& facts, const Written& written) {
  std::string text = ManifestHead("installer", facts);
  text += "InstallerType: exe\nScope: machine\n";
  text += "InstallModes:\n  - interactive\n  - silent\n  - silentWithProgress\n";
  text += "InstallerSwitches:\n  Silent: " + Yaml(kSilentSwitch) + "\n  SilentWithProgress: " +
          Yaml(kSilentWithProgressSwitch) + "\n  Log: " + Yaml(kLogSwitch) + "\n";
  // "-instdir" takes only a folder that exists; winget's --location would
  // name one to be made.
  text += "UnsupportedArguments:\n  - location\n";
  text += "ExpectedReturnCodes:\n";
  for (const ReturnCode& code : ListReturnCodes()) {
    if (code.m_pszWingetResponse == nullptr) continue;
    text += "  - InstallerReturnCode: " + std::to_string(code.m_nStatus) + "\n    ReturnResponse: " +
            code.m_pszWingetResponse + "\n";
  }
  text += "UpgradeBehavior: install\n";
  // The program's manifest asks for the highest available level.
  text += "ElevationRequirement: elevatesSelf\n";
  text += "AppsAndFeaturesEntries:\n  - DisplayName: " + Yaml(kDisplayName) + "\n    Publisher: " +
          Yaml(written.publisher) + "\n    DisplayVersion: " + Yaml(written.displayVersion) +
          "\n    ProductCode: " + Yaml(written.productCode) + "\n";
  text += "Installers:\n  - Architecture: " + facts.m_strArchitecture + "\n    InstallerUrl: " + Yaml(facts.m_strUrl) +
          "\n    InstallerSha256: " + Yaml(facts.m_strSha256) + "\n";
  text += UserScopeInstaller(facts);
  return text + ManifestTail("installer");
}

std::string CommandArgument(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

std::string InstallCommand(const DeployFacts& facts) {
  return CommandArgument(facts.m_strPackageName) + " " + kSilentSwitch;
}

std::string UninstallCommand() {
  return "\"" + std::string(kDefaultFolderOn64Bit) + "\\" + kUninstallerName + "\" " + kSilentSwitch;
}

std::string ReturnCodesJson(bool intune) {
  std::string text = "  \"returnCodes\": [\n";
  const auto& codes = ListReturnCodes();
  for (size_t i = 0; i < codes.size(); ++i) {
    text += "    {";
    if (intune) text += "\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", ";
    text += "\"returnCode\": " + std::to_string(codes[i].m_nStatus) + ", \"type\": " +
            Json(intune ? codes[i].m_pszIntuneType : codes[i].m_pszConfigMgrType);
    // Graph's return code has no room for a meaning.
    if (!intune) text += ", \"meaning\": " + Json(codes[i].m_pszMeaning);
    text += std::string("}") + (i + 1 < codes.size() ? "," : "") + "\n";
  }
  return text + "  ],\n";
}

// The architectures Intune offers the package to: a 32-bit stub runs on
// 64-bit Windows too.
std::string IntuneArchitectures(const std::string& architecture) {
  if (architecture == "x86") return "x86,x64";
  if (architecture == "x64") return "x64";
  return std::string();
}

// Room for the unpacked package in the temporary folder and for the
// installation beside it, in whole MB.
std::uint64_t FreeSpaceMb(const DeployFacts& facts) {
  const std::uint64_t bytes = 2 * facts.m_nSetupFolderBytes + facts.m_nPackageBytes;
  return (bytes + 1024 * 1024 - 1) / (1024 * 1024);
}

std::string OptionalJson(const char* name, const std::string& value) {
  return value.empty() ? std::string() : "  \"" + std::string(name) + "\": " + Json(value) + ",\n";
}

// One Win32 app of Intune: its name, commands, account and detection rules.
struct IntuneApp {
  std::string displayName, installCommand, uninstallCommand, runAsAccount;
  std::vector<std::string> rules;
};

// The body that Microsoft Graph takes for a win32LobApp (v1.0): every
// object names its type; what the service sets itself (id, times) is left
// out. The package is uploaded wrapped as .intunewin (docs/deployment.md).
std::string IntuneBody(const DeployFacts& facts, const Written& written, const IntuneApp& app) {
  const VendorMetadata& vendor = facts.m_metadata;
  const std::string wrapped = facts.m_strPackageName.substr(0, facts.m_strPackageName.rfind('.')) + ".intunewin";
  std::string text = "{\n";
  text += "  \"@odata.type\": \"#microsoft.graph.win32LobApp\",\n";
  text += "  \"displayName\": " + Json(app.displayName) + ",\n";
  text += "  \"description\": " +
          Json(vendor.m_strDescription.empty() ? vendor.m_strShortDescription : vendor.m_strDescription) + ",\n";
  text += "  \"publisher\": " + Json(vendor.m_strPublisher) + ",\n";
  text += OptionalJson("developer", vendor.m_strAuthor);
  text += OptionalJson("informationUrl", vendor.m_strSupportUrl.empty() ? vendor.m_strPublisherUrl : vendor.m_strSupportUrl);
  text += OptionalJson("privacyInformationUrl", vendor.m_strPrivacyUrl);
  text += "  \"notes\": " + Json("Version " + DottedVersion(facts.m_version) + " (shown as " + written.displayVersion +
                                  "); " + facts.m_strPackageName + ", SHA-256 " + facts.m_strSha256) + ",\n";
  text += "  \"isFeatured\": false,\n";
  text += "  \"publishingState\": \"notPublished\",\n";
  text += "  \"fileName\": " + Json(wrapped) + ",\n";
  text += "  \"size\": " + std::to_string(facts.m_nPackageBytes) + ",\n";
  text += "  \"setupFilePath\": " + Json(facts.m_strPackageName) + ",\n";
  text += "  \"installCommandLine\": " + Json(app.installCommand) + ",\n";
  text += "  \"uninstallCommandLine\": " + Json(app.uninstallCommand) + ",\n";
  text += "  \"applicableArchitectures\": " + Json(IntuneArchitectures(facts.m_strArchitecture)) + ",\n";
  // The oldest release Intune's Win32 apps run on; setup itself asks for less.
  text += "  \"minimumSupportedWindowsRelease\": \"1607\",\n";
  text += "  \"minimumFreeDiskSpaceInMB\": " + std::to_string(FreeSpaceMb(facts)) + ",\n";
  text += "  \"installExperience\": {\"@odata.type\": \"#microsoft.graph.win32LobAppInstallExperience\", "
          "\"runAsAccount\": " + Json(app.runAsAccount) + ", \"deviceRestartBehavior\": \"basedOnReturnCode\"},\n";
  text += ReturnCodesJson(true);
  text += "  \"rules\": [\n";
  for (size_t i = 0; i < app.rules.size(); ++i) text += "    " + app.rules[i] + (i + 1 < app.rules.size() ? ",\n" : "\n");
  text += "  ]\n}\n";
  return text;
}

// A detection rule: the value "Path" under the product key.
std::string PathValueRule(const std::string& keyPath, bool in32BitView, const Written& written) {
  return "{\"@odata.type\": \"#microsoft.graph.win32LobAppRegistryRule\", \"ruleType\": \"detection\", "
         "\"check32BitOn64System\": " + std::string(in32BitView ? "true" : "false") + ", \"keyPath\": " +
         Json(keyPath) + ", \"valueName\": " + Json(written.pathValue) +
         ", \"operationType\": \"exists\", \"operator\": \"notConfigured\"}";
}

std::string IntuneSettings(const DeployFacts& facts, const Written& written) {
  const std::string programRule =
      "{\"@odata.type\": \"#microsoft.graph.win32LobAppFileSystemRule\", \"ruleType\": \"detection\", "
      "\"check32BitOn64System\": true, \"path\": " + Json(kProgramFilesFolder) + ", \"fileOrFolderName\": " +
      Json(kMainProgramName) + ", \"operationType\": \"version\", \"operator\": \"greaterThanOrEqual\", "
      "\"comparisonValue\": " + Json(DottedVersion(facts.m_version)) + "}";
  return IntuneBody(facts, written,
                    {facts.m_metadata.m_strPackageName, InstallCommand(facts), UninstallCommand(), "system",
                     {PathValueRule(written.productKey, true, written), programRule}});
}

// The script deployment type's settings, by the names of
// Add-CMScriptDeploymentType and New-CMDetectionClause*.
std::string ConfigMgrSettings(const DeployFacts& facts, const Written& written) {
  std::string text = "{\n";
  text += "  \"applicationName\": " + Json(kDisplayName) + ",\n";
  text += "  \"publisher\": " + Json(facts.m_metadata.m_strPublisher) + ",\n";
  text += "  \"softwareVersion\": " + Json(written.displayVersion) + ",\n";
  text += "  \"contentFile\": " + Json(facts.m_strPackageName) + ",\n";
  text += "  \"contentSha256\": " + Json(facts.m_strSha256) + ",\n";
  text += "  \"installCommand\": " + Json(InstallCommand(facts)) + ",\n";
  text += "  \"uninstallCommand\": " + Json(UninstallCommand()) + ",\n";
  text += "  \"installationBehaviorType\": \"InstallForSystem\",\n";
  text += "  \"logonRequirementType\": \"WhetherOrNotUserLoggedOn\",\n";
  text += "  \"userInteractionMode\": \"Hidden\",\n";
  text += "  \"rebootBehavior\": \"BasedOnExitCode\",\n";
  text += ReturnCodesJson(false);
  text += "  \"detectionClauseConnector\": \"And\",\n";
  text += "  \"detectionClauses\": [\n";
  text += "    {\"type\": \"RegistryKeyValue\", \"hive\": \"LocalMachine\", \"keyName\": " + Json(kProductKey) +
          ", \"valueName\": " + Json(written.pathValue) +
          ", \"propertyType\": \"String\", \"existence\": true, \"is64Bit\": false},\n";
  text += "    {\"type\": \"File\", \"path\": " + Json(kProgramFilesFolder) + ", \"fileName\": " +
          Json(kMainProgramName) + ", \"propertyType\": \"Version\", \"expressionOperator\": \"GreaterEquals\", "
          "\"expectedValue\": " + Json(DottedVersion(facts.m_version)) + ", \"is64Bit\": false}\n";
  text += "  ]\n}\n";
  return text;
}

// A user-context deployment: the same package run as the signed-in user,
// who needs no administrator rights, installs for that user alone and is
// detected by the user's own "Path" value. One app of its own beside the
// device-context one: an app runs in one context.
std::string UserInstallCommand(const DeployFacts& facts) { return InstallCommand(facts) + " " + kCurrentUserSwitch; }

std::string UserUninstallCommand() {
  return "\"" + std::string(kUserFolder) + "\\" + kUninstallerName + "\" " + kSilentSwitch;
}

std::string UserProductKey() { return std::string("HKEY_CURRENT_USER\\") + kProductKey; }

// HKEY_CURRENT_USER\Software is one for 32-bit and 64-bit programs.
std::string IntuneUserSettings(const DeployFacts& facts, const Written& written) {
  return IntuneBody(facts, written,
                    {facts.m_metadata.m_strPackageName + " (current user)", UserInstallCommand(facts),
                     UserUninstallCommand(), "user", {PathValueRule(UserProductKey(), false, written)}});
}

std::string ConfigMgrUserSettings(const DeployFacts& facts, const Written& written) {
  std::string text = "{\n";
  text += "  \"applicationName\": " + Json(std::string(kDisplayName) + " (current user)") + ",\n";
  text += "  \"publisher\": " + Json(facts.m_metadata.m_strPublisher) + ",\n";
  text += "  \"softwareVersion\": " + Json(written.displayVersion) + ",\n";
  text += "  \"contentFile\": " + Json(facts.m_strPackageName) + ",\n";
  text += "  \"contentSha256\": " + Json(facts.m_strSha256) + ",\n";
  text += "  \"installCommand\": " + Json(UserInstallCommand(facts)) + ",\n";
  text += "  \"uninstallCommand\": " + Json(UserUninstallCommand()) + ",\n";
  text += "  \"installationBehaviorType\": \"InstallForUser\",\n";
  text += "  \"logonRequirementType\": \"OnlyWhenUserLoggedOn\",\n";
  text += "  \"userInteractionMode\": \"Hidden\",\n";
  text += "  \"rebootBehavior\": \"BasedOnExitCode\",\n";
  text += ReturnCodesJson(false);
  text += "  \"detectionClauses\": [\n";
  text += "    {\"type\": \"RegistryKeyValue\", \"hive\": \"CurrentUser\", \"keyName\": " + Json(kProductKey) +
          ", \"valueName\": " + Json(written.pathValue) + ", \"propertyType\": \"String\", \"existence\": true}\n";
  text += "  ]\n}\n";
  return text;
}

bool IsIdentifierPart(const std::string& part) {
  if (part.empty() || part.size() > 32) return false;
  for (unsigned char ch : part)
    if (ch <= 0x20 || ch == 0x7f || std::string("\\/:*?\"<>|").find(static_cast<char>(ch)) != std::string::npos)
      return false;
  return true;
}

std::string Sha256Of(const std::string& path, std::string& failure) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    failure = path + ": cannot read";
    return std::string();
  }
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(buffer), static_cast<gssize>(in.gcount()));
  std::string digest = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  if (in.bad()) failure = path + ": cannot read";
  for (char& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return digest;
}

}  // namespace

std::string CheckDeployFacts(const DeployFacts& facts) {
  size_t start = 0;
  int parts = 0;
  for (;;) {
    const size_t dot = facts.m_strId.find('.', start);
    if (!IsIdentifierPart(facts.m_strId.substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
      return "\"" + facts.m_strId + "\" is no winget package identifier (2 to 8 parts of 1 to 32 characters, "
             "joined by dots, no blanks or \\/:*?\"<>|)";
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts < 2 || parts > 8 || facts.m_strId.size() > 128)
    return "\"" + facts.m_strId + "\" is no winget package identifier (2 to 8 parts)";
  std::string scheme = facts.m_strUrl.substr(0, facts.m_strUrl.find("://") + 3);
  for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  bool plain = facts.m_strUrl.size() > scheme.size() && facts.m_strUrl.size() <= 2048;
  for (unsigned char ch : facts.m_strUrl) plain = plain && ch > 0x20 && ch < 0x7f;
  if ((scheme != "http://" && scheme != "https://") || !plain)
    return "\"" + facts.m_strUrl + "\" is no download address (http:// or https://, no blanks, at most 2048 characters)";
  bool name = !facts.m_strPackageName.empty();
  for (unsigned char ch : facts.m_strPackageName)
    name = name && ch >= 0x20 && ch < 0x7f && std::string("\\/:*?\"<>|%").find(static_cast<char>(ch)) == std::string::npos;
  if (!name) return "\"" + facts.m_strPackageName + "\" cannot stand in an install command line";
  if (facts.m_strSha256.size() != 64) return "no SHA-256 of the package";
  if (IntuneArchitectures(facts.m_strArchitecture).empty())
    return "the package's stub is for " + (facts.m_strArchitecture.empty() ? "an unknown machine" : facts.m_strArchitecture) +
           ", which Intune has no architecture for";
  return CheckVendorMetadata(facts.m_metadata);
}

std::string VersionWarning(const CVersion& version) {
  if (version.m_nRevision == 0) return std::string();
  CVersion first = version;
  first.m_nRevision = 0;
  return "version " + DottedVersion(version) + " differs from " + DottedVersion(first) +
         " only in its fourth part, which the uninstall entry does not show (DisplayVersion \"" +
         ReadWritten(version).displayVersion + "\" for both): once either is installed, winget cannot tell which "
         "(docs/deployment.md); give a new build a new third part";
}

std::vector<DeployFile> ComposeDeployFiles(const DeployFacts& facts) {
  const Written written = ReadWritten(facts.m_version);
  return {
      {facts.m_strId + ".yaml", VersionManifest(facts)},
      {facts.m_strId + ".locale." + kLocale + ".yaml", LocaleManifest(facts)},
      {facts.m_strId + ".installer.yaml", InstallerManifest(facts, written)},
      {"intune.json", IntuneSettings(facts, written)},
      {"configmgr.json", ConfigMgrSettings(facts, written)},
      {"intune-user.json", IntuneUserSettings(facts, written)},
      {"configmgr-user.json", ConfigMgrUserSettings(facts, written)},
  };
}

std::string WriteDeployFiles(const std::string& setupFolder, const std::string& package, const std::string& url,
                             const std::string& id, const VendorMetadata& metadata, const std::string& outputFolder,
                             std::vector<std::string>& warnings) {
  DeployFacts facts;
  const std::string program = (fs::path(setupFolder) / kMainProgramName).string();
  if (!ReadPeFileVersion(program, facts.m_version))
    return program + ": no program with version information; setup would refuse the folder as damaged";
  PeFacts stub;
  if (!ReadPeFacts(package, stub)) return package + ": no Windows program (its stub has no PE header)";
  facts.m_strArchitecture = ArchitectureName(stub.m_nMachine);
  std::string failure;
  facts.m_strSha256 = Sha256Of(package, failure);
  if (!failure.empty()) return failure;
  std::error_code error;
  facts.m_nPackageBytes = fs::file_size(package, error);
  for (const FolderFile& file : ListFolderFiles(setupFolder)) facts.m_nSetupFolderBytes += fs::file_size(file.m_path, error);
  facts.m_strPackageName = fs::path(package).filename().string();
  facts.m_strUrl = url;
  facts.m_metadata = metadata;
  if (!id.empty()) facts.m_strId = id;
  failure = CheckDeployFacts(facts);
  if (!failure.empty()) return failure;
  const std::string versionWarning = VersionWarning(facts.m_version);
  if (!versionWarning.empty()) warnings.push_back(versionWarning);
  fs::create_directories(outputFolder, error);
  if (error) return outputFolder + ": " + error.message();
  for (const DeployFile& file : ComposeDeployFiles(facts)) {
    const fs::path path = fs::path(outputFolder) / file.m_strName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.m_strText;
    if (!out.flush()) return path.string() + ": cannot write";
  }
  return std::string();
}
