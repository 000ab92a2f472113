// tslpack deploy: the facts of a package in the winget manifests and the
// Intune and Configuration Manager settings, and the identifiers, addresses
// and names that none of them could carry refused. (tests/package/deploy.sh
// validates the files against winget's schemas and holds the detection
// rule against a real installation.)
#include "tools/tslpack/DeployFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace {

const char kSha[] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

DeployFacts SampleFacts() {
  DeployFacts facts;
  facts.m_version = {6, 5, 0, 3};
  facts.m_strSha256 = kSha;
  facts.m_strPackageName = "Tessaly6Setup.exe";
  facts.m_strUrl = "https://download.example/Tessaly6Setup.exe";
  facts.m_metadata.m_strLicense = "Proprietary, see the licence agreement";
  facts.m_nPackageBytes = 3 * 1024 * 1024;
  facts.m_nSetupFolderBytes = 5 * 1024 * 1024 + 1;
  return facts;
}

std::string FileNamed(const std::vector<DeployFile>& files, const std::string& name) {
  for (const DeployFile& file : files)
    if (file.m_strName == name) return file.m_strText;
  ADD_FAILURE() << "no " << name;
  return std::string();
}

TEST(DeployFilesTest, TheManifestsCarryThePackagesFacts) {
  const std::vector<DeployFile> files = ComposeDeployFiles(SampleFacts());
  const std::string version = FileNamed(files, "Corvantis.Tessaly6.yaml");
  const std::string locale = FileNamed(files, "Corvantis.Tessaly6.locale.en-US.yaml");
  const std::string installer = FileNamed(files, "Corvantis.Tessaly6.installer.yaml");
  for (const std::string* manifest : {&version, &locale, &installer}) {
    EXPECT_NE(std::string::npos, manifest->find("PackageIdentifier: \"Corvantis.Tessaly6\"\n"));
    EXPECT_NE(std::string::npos, manifest->find("PackageVersion: \"6.5.0.3\"\n"));
    EXPECT_NE(std::string::npos, manifest->find("ManifestVersion: 1.10.0\n"));
  }
  const char* lines[] = {
      "InstallerType: exe\n",
      "Scope: machine\n",
      "  Silent: \"-quiet\"\n",
      "  SilentWithProgress: \"-s\"\n",
      "  Log: \"-log \\\"<LOGPATH>\\\"\"\n",
      "UnsupportedArguments:\n  - location\n",
      "UpgradeBehavior: install\n",
      "ElevationRequirement: elevatesSelf\n",
      // The uninstall entry as the installation writes it: the version in
      // three parts of at least two digits after the first.
      "  - DisplayName: \"Tessaly 6\"\n    Publisher: \"Corvantis Technology LLC\"\n    DisplayVersion: \"6.05.00\"\n"
      "    ProductCode: \"Tessaly 6\"\n",
      "    InstallerUrl: \"https://download.example/Tessaly6Setup.exe\"\n",
      "    InstallerSha256: \"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\"\n",
      "  - InstallerReturnCode: 1\n    ReturnResponse: contactSupport\n",
      "  - InstallerReturnCode: 112\n    ReturnResponse: diskFull\n",
      "  - InstallerReturnCode: 1602\n    ReturnResponse: cancelledByUser\n",
      // "-noclose" met a running copy: winget tells the user to close it.
      "  - InstallerReturnCode: 1618\n    ReturnResponse: packageInUse\n",
      "  - InstallerReturnCode: 5\n    ReturnResponse: blockedByPolicy\n",
      "  - InstallerReturnCode: 1620\n    ReturnResponse: contactSupport\n",
      "  - InstallerReturnCode: 3010\n    ReturnResponse: rebootRequiredToFinish\n",
  };
  for (const char* line : lines) EXPECT_NE(std::string::npos, installer.find(line)) << line;
  // winget knows 0 as success; the schema forbids it.
  EXPECT_EQ(std::string::npos, installer.find("InstallerReturnCode: 0\n"));
  EXPECT_NE(std::string::npos, version.find("DefaultLocale: en-US\n"));
  EXPECT_NE(std::string::npos, locale.find("Publisher: \"Corvantis Technology LLC\"\n"));
}

TEST(DeployFilesTest, IntuneAndConfigMgrGetTheCommandsAndTheDetectionRule) {
  DeployFacts facts = SampleFacts();
  facts.m_strPackageName = "Tessaly 6 Setup.exe";
  const std::vector<DeployFile> files = ComposeDeployFiles(facts);
  const std::string intune = FileNamed(files, "intune.json");
  const std::string configMgr = FileNamed(files, "configmgr.json");
  const char* intuneParts[] = {
      "\"installCommandLine\": \"\\\"Tessaly 6 Setup.exe\\\" -quiet\"",
      "\"uninstallCommandLine\": \"\\\"%ProgramFiles(x86)%\\\\Tessaly 6\\\\TslUnInst.exe\\\" -quiet\"",
      "\"runAsAccount\": \"system\"",
      "\"check32BitOn64System\": true, \"keyPath\": \"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Corvantis\\\\Tessaly 6\", "
      "\"valueName\": \"Path\", \"operationType\": \"exists\", \"operator\": \"notConfigured\"",
      "\"@odata.type\": \"#microsoft.graph.win32LobApp\"",
      "\"applicableArchitectures\": \"x86,x64\"",
      "\"minimumSupportedWindowsRelease\": \"1607\"",
      // The unpacked package and the installation beside it: 2 x 5 MB and a
      // byte, and the 3 MB package.
      "\"minimumFreeDiskSpaceInMB\": 14",
      "\"size\": 3145728",
      "\"fileName\": \"Tessaly 6 Setup.intunewin\"",
      "\"setupFilePath\": \"Tessaly 6 Setup.exe\"",
      "\"fileOrFolderName\": \"TslyCap6.exe\", \"operationType\": \"version\", \"operator\": \"greaterThanOrEqual\", "
      "\"comparisonValue\": \"6.5.0.3\"",
      "{\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", \"returnCode\": 3010, \"type\": \"softReboot\"}",
      "{\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", \"returnCode\": 0, \"type\": \"success\"}",
      "{\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", \"returnCode\": 1603, \"type\": \"failed\"}",
      // Intune tries a running copy's refusal again later.
      "{\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", \"returnCode\": 1618, \"type\": \"retry\"}",
  };
  for (const char* part : intuneParts) EXPECT_NE(std::string::npos, intune.find(part)) << part;
  // Graph's win32LobApp has none of these (tests/package/deploy.sh checks
  // every property against Graph's own type definitions).
  for (const char* absent : {"\"detectionRules\"", "\"fileHash\"", "\"displayVersion\"", "\"meaning\""})
    EXPECT_EQ(std::string::npos, intune.find(absent)) << absent;
  const char* configMgrParts[] = {
      "\"installCommand\": \"\\\"Tessaly 6 Setup.exe\\\" -quiet\"",
      "\"installationBehaviorType\": \"InstallForSystem\"",
      "\"keyName\": \"SOFTWARE\\\\Corvantis\\\\Tessaly 6\", \"valueName\": \"Path\"",
      "\"is64Bit\": false",
      "{\"returnCode\": 3010, \"type\": \"SoftReboot\"",
      "{\"returnCode\": 1618, \"type\": \"FastRetry\"",
  };
  for (const char* part : configMgrParts) EXPECT_NE(std::string::npos, configMgr.find(part)) << part;
}

// winget's "--scope user" takes the second entry: the same package, its
// switches asking for an installation for the current user.
TEST(DeployFilesTest, TheInstallerManifestHasAnEntryForTheCurrentUser) {
  const std::string installer = FileNamed(ComposeDeployFiles(SampleFacts()), "Corvantis.Tessaly6.installer.yaml");
  const std::string machine =
      "  - Architecture: x86\n    InstallerUrl: \"https://download.example/Tessaly6Setup.exe\"\n"
      "    InstallerSha256: \"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\"\n";
  const std::string user =
      "  - Architecture: x86\n    Scope: user\n    InstallerUrl: \"https://download.example/Tessaly6Setup.exe\"\n"
      "    InstallerSha256: \"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\"\n"
      "    InstallerSwitches:\n      Silent: \"-quiet -currentuser\"\n      SilentWithProgress: \"-s -currentuser\"\n"
      "      Log: \"-log \\\"<LOGPATH>\\\"\"\n";
  const size_t installers = installer.find("Installers:\n");
  ASSERT_NE(std::string::npos, installers);
  EXPECT_EQ(installers + 12, installer.find(machine)) << installer;
  EXPECT_EQ(installers + 12 + machine.size(), installer.find(user)) << installer;
  // Everything before the user's entry, the machine's entry with it, keeps
  // the manifest's own scope and switches.
  EXPECT_NE(std::string::npos, installer.find("Scope: machine\n"));
  EXPECT_EQ(std::string::npos, installer.substr(0, installers + 12 + machine.size()).find("-currentuser"));
}

TEST(DeployFilesTest, AUserContextDeploymentRunsAndDetectsAsTheUser) {
  DeployFacts facts = SampleFacts();
  facts.m_strPackageName = "Tessaly 6 Setup.exe";
  const std::vector<DeployFile> files = ComposeDeployFiles(facts);
  const std::string intune = FileNamed(files, "intune-user.json");
  const std::string configMgr = FileNamed(files, "configmgr-user.json");
  const char* intuneParts[] = {
      "\"installCommandLine\": \"\\\"Tessaly 6 Setup.exe\\\" -quiet -currentuser\"",
      "\"uninstallCommandLine\": \"\\\"%LOCALAPPDATA%\\\\Programs\\\\Tessaly 6\\\\TslUnInst.exe\\\" -quiet\"",
      "\"runAsAccount\": \"user\"",
      "\"keyPath\": \"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Corvantis\\\\Tessaly 6\", \"valueName\": \"Path\", "
      "\"operationType\": \"exists\"",
      "{\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", \"returnCode\": 3010, \"type\": \"softReboot\"}",
      "SHA-256 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF",
      "\"@odata.type\": \"#microsoft.graph.win32LobApp\"",
      "\"displayName\": \"Tessaly 6 (current user)\"",
      "\"check32BitOn64System\": false",
  };
  for (const char* part : intuneParts) EXPECT_NE(std::string::npos, intune.find(part)) << part;
  EXPECT_EQ(std::string::npos, intune.find("HKEY_LOCAL_MACHINE"));
  for (const char* absent : {"\"detectionRules\"", "\"fileHash\"", "\"displayVersion\"", "\"meaning\""})
    EXPECT_EQ(std::string::npos, intune.find(absent)) << absent;
  const char* configMgrParts[] = {
      "\"installCommand\": \"\\\"Tessaly 6 Setup.exe\\\" -quiet -currentuser\"",
      "\"installationBehaviorType\": \"InstallForUser\"",
      "\"logonRequirementType\": \"OnlyWhenUserLoggedOn\"",
      "\"hive\": \"CurrentUser\", \"keyName\": \"SOFTWARE\\\\Corvantis\\\\Tessaly 6\", \"valueName\": \"Path\"",
  };
  for (const char* part : configMgrParts) EXPECT_NE(std::string::npos, configMgr.find(part)) << part;
  EXPECT_EQ(std::string::npos, configMgr.find("LocalMachine"));
}

TEST(DeployFilesTest, FactsThatAManifestOrCommandCannotCarryAreRefused) {
  struct Case {
    const char* what;
    std::string id, url, name;
    bool accepted;
  };
  const std::string longPart(33, 'a');
  const Case cases[] = {
      {"the sample", "Corvantis.Tessaly6", "https://x.example/a.exe", "Tessaly6Setup.exe", true},
      {"eight parts, http", "a.b.c.d.e.f.g.h", "HTTP://x.example/a.exe", "a b.exe", true},
      {"one part", "Tessaly6", "https://x.example/a.exe", "a.exe", false},
      {"nine parts", "a.b.c.d.e.f.g.h.i", "https://x.example/a.exe", "a.exe", false},
      {"an empty part", "Corvantis..Tessaly6", "https://x.example/a.exe", "a.exe", false},
      {"a part of 33", "Corvantis." + longPart, "https://x.example/a.exe", "a.exe", false},
      {"a blank", "Corvantis.Tessaly 6", "https://x.example/a.exe", "a.exe", false},
      {"a path in the identifier", "Corvantis.Tessaly6/..", "https://x.example/a.exe", "a.exe", false},
      {"ftp", "Corvantis.Tessaly6", "ftp://x.example/a.exe", "a.exe", false},
      {"no host", "Corvantis.Tessaly6", "https://", "a.exe", false},
      {"a blank in the address", "Corvantis.Tessaly6", "https://x.example/a b.exe", "a.exe", false},
      {"a line end in the address", "Corvantis.Tessaly6", "https://x.example/\na.exe", "a.exe", false},
      {"a quote in the name", "Corvantis.Tessaly6", "https://x.example/a.exe", "a\".exe", false},
      {"a variable in the name", "Corvantis.Tessaly6", "https://x.example/a.exe", "%TEMP%.exe", false},
  };
  for (const Case& c : cases) {
    DeployFacts facts = SampleFacts();
    facts.m_strId = c.id;
    facts.m_strUrl = c.url;
    facts.m_strPackageName = c.name;
    EXPECT_EQ(c.accepted, CheckDeployFacts(facts).empty()) << c.what;
  }
  DeployFacts arm = SampleFacts();
  arm.m_strArchitecture = "arm64";
  EXPECT_NE(std::string::npos, CheckDeployFacts(arm).find("Intune has no architecture")) << CheckDeployFacts(arm);
}

// The vendor's facts reach the defaultLocale manifest and intune.json;
// without them only what is true of every package stands there, and the
// licence, which only the vendor knows, is asked for.
TEST(DeployFilesTest, TheVendorsFactsFromOptionsOrAFile) {
  DeployFacts facts = SampleFacts();
  facts.m_metadata = VendorMetadata();
  EXPECT_NE(std::string::npos, CheckDeployFacts(facts).find("no licence")) << CheckDeployFacts(facts);

  CScratchFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const std::string file = folder.Path() + "/vendor.txt";
  std::ofstream(file, std::ios::binary) << "# Tessaly 6 for Example Ltd.\r\n\r\nLicense: Site licence\r\n"
                                          "LicenseUrl: https://example.test/licence\r\n"
                                          "PublisherSupportUrl:  https://example.test/support \r\n";
  ASSERT_EQ("", ReadVendorMetadataFile(file, facts.m_metadata));
  ASSERT_EQ("", SetVendorField(facts.m_metadata, "--publisher-url", "https://example.test/"));
  ASSERT_EQ("", SetVendorField(facts.m_metadata, "--short-description", "Captures the screen"));
  EXPECT_EQ("", CheckDeployFacts(facts));
  const std::vector<DeployFile> files = ComposeDeployFiles(facts);
  const std::string locale = FileNamed(files, "Corvantis.Tessaly6.locale.en-US.yaml");
  for (const char* line : {"Publisher: \"Corvantis Technology LLC\"\nPublisherUrl: \"https://example.test/\"\n"
                           "PublisherSupportUrl: \"https://example.test/support\"\n",
                           "PackageName: \"Tessaly 6\"\nLicense: \"Site licence\"\n"
                           "LicenseUrl: \"https://example.test/licence\"\n",
                           "ShortDescription: \"Captures the screen\"\n"})
    EXPECT_NE(std::string::npos, locale.find(line)) << line << locale;
  for (const char* absent : {"Proprietary", "corvantis.com", "PrivacyUrl", "Copyright"})
    EXPECT_EQ(std::string::npos, locale.find(absent)) << absent;
  const std::string intune = FileNamed(files, "intune.json");
  EXPECT_NE(std::string::npos, intune.find("\"informationUrl\": \"https://example.test/support\"")) << intune;
  EXPECT_NE(std::string::npos, intune.find("\"description\": \"Captures the screen\""));

  struct Broken {
    const char* field;
    std::string value;
  };
  for (const Broken& b : {Broken{"--license-url", "www.example.test/licence"}, Broken{"--support-url", "https://a b/"},
                          Broken{"--short-description", "ab"}, Broken{"--publisher", ""},
                          Broken{"--description", "two\nlines"}, Broken{"--license", std::string(513, 'l')}}) {
    DeployFacts broken = facts;
    ASSERT_EQ("", SetVendorField(broken.m_metadata, b.field, b.value));
    EXPECT_FALSE(CheckDeployFacts(broken).empty()) << b.field;
  }
  EXPECT_NE("", SetVendorField(facts.m_metadata, "--licence", "x"));
  std::ofstream(file, std::ios::binary) << "License: a\nLicence: b\n";
  EXPECT_NE(std::string::npos, ReadVendorMetadataFile(file, facts.m_metadata).find("vendor.txt:2: \"Licence\""));
}

// The installer's architecture is the stub's, and a version that the
// uninstall entry cannot tell from another is warned of.
TEST(DeployFilesTest, ArchitectureAndVersionsThatLookAlike) {
  DeployFacts facts = SampleFacts();
  facts.m_strArchitecture = "x64";
  const std::vector<DeployFile> files = ComposeDeployFiles(facts);
  const std::string installer = FileNamed(files, "Corvantis.Tessaly6.installer.yaml");
  EXPECT_NE(std::string::npos, installer.find("  - Architecture: x64\n    InstallerUrl:")) << installer;
  EXPECT_NE(std::string::npos, installer.find("  - Architecture: x64\n    Scope: user\n")) << installer;
  EXPECT_EQ(std::string::npos, installer.find("Architecture: x86")) << installer;
  EXPECT_NE(std::string::npos, FileNamed(files, "intune.json").find("\"applicableArchitectures\": \"x64\""));

  EXPECT_EQ("", VersionWarning({6, 2, 1, 0}));
  const std::string warning = VersionWarning({6, 2, 1, 3});
  EXPECT_NE(std::string::npos, warning.find("6.2.1.3 differs from 6.2.1.0 only in its fourth part")) << warning;
  EXPECT_NE(std::string::npos, warning.find("\"6.02.01\"")) << warning;
}

}  // namespace
