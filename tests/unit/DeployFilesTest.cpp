// tslpack deploy: the facts of a package in the winget manifests and the
// Intune and Configuration Manager settings, and the identifiers, addresses
// and names that none of them could carry refused. (tests/package/deploy.sh
// validates the files against winget's schemas and holds the detection
// rule against a real installation.)
#include "tools/tslpack/DeployFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kSha[] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

DeployFacts SampleFacts() {
  DeployFacts facts;
  facts.m_version = {6, 5, 0, 3};
  facts.m_strSha256 = kSha;
  facts.m_strPackageName = "Tessaly6Setup.exe";
  facts.m_strUrl = "https://download.example/Tessaly6Setup.exe";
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
      "\"valueName\": \"Path\", \"operationType\": \"exists\"",
      "\"fileOrFolderName\": \"TslyCap6.exe\", \"operationType\": \"version\", \"operator\": \"greaterThanOrEqual\", "
      "\"comparisonValue\": \"6.5.0.3\"",
      "{\"returnCode\": 3010, \"type\": \"softReboot\"",
      "{\"returnCode\": 0, \"type\": \"success\"",
      "{\"returnCode\": 1603, \"type\": \"failed\"",
      // Intune tries a running copy's refusal again later.
      "{\"returnCode\": 1618, \"type\": \"retry\"",
  };
  for (const char* part : intuneParts) EXPECT_NE(std::string::npos, intune.find(part)) << part;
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
      "{\"returnCode\": 3010, \"type\": \"softReboot\"",
      "\"value\": \"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\"",
  };
  for (const char* part : intuneParts) EXPECT_NE(std::string::npos, intune.find(part)) << part;
  EXPECT_EQ(std::string::npos, intune.find("HKEY_LOCAL_MACHINE"));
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
}

}  // namespace
