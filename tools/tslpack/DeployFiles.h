#pragma once
// `tslpack deploy`: what winget, Intune and Configuration Manager need to
// know about a package, written from the facts the package tool has (the
// version of TslyCap6.exe, the package's SHA-256, the exit statuses of
// ReturnCodes.h and the registry entries an installation writes), so that
// they cannot drift from what the installer does.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Version.h"
#include "tools/tslpack/VendorMetadata.h"

struct DeployFacts {
  CVersion m_version;              // of TslyCap6.exe in the setup folder
  std::string m_strSha256;         // of the package, 64 hex digits
  std::string m_strPackageName;    // the package's file name, e.g. Tessaly6Setup.exe
  std::string m_strUrl;            // where the package is downloaded from
  std::string m_strId = "Corvantis.Tessaly6";  // winget's PackageIdentifier
  std::string m_strArchitecture = "x86";       // of the package's stub, as winget names it
  std::uint64_t m_nPackageBytes = 0;
  std::uint64_t m_nSetupFolderBytes = 0;       // what the package unpacks
  VendorMetadata m_metadata;
};

struct DeployFile {
  std::string m_strName;
  std::string m_strText;
};

// Empty when the facts can be written; otherwise why not (an identifier,
// address or file name that a manifest or a command line cannot carry, the
// vendor's facts incomplete, an architecture Intune has no name for).
std::string CheckDeployFacts(const DeployFacts& facts);

// What a deployment system cannot tell apart: a version whose fourth part
// is not 0 shows in the uninstall entry as the version with a fourth part
// of 0 does. Empty when there is nothing to say.
std::string VersionWarning(const CVersion& version);

// The three winget manifests (version, defaultLocale, installer; schema
// 1.10.0; the installer manifest with one entry for the machine and one for
// the current user), intune.json and configmgr.json, and the same two for a
// deployment in the user's context, intune-user.json and configmgr-user.json;
// each intune file the body Microsoft Graph takes for a win32LobApp.
std::vector<DeployFile> ComposeDeployFiles(const DeployFacts& facts);

// Reads the facts from the setup folder and the package (its stub's machine
// type the architecture) and writes the files into `outputFolder`. Empty
// when done; otherwise what failed. What the reader should know goes to
// `warnings`.
std::string WriteDeployFiles(const std::string& setupFolder, const std::string& package, const std::string& url,
                             const std::string& id, const VendorMetadata& metadata, const std::string& outputFolder,
                             std::vector<std::string>& warnings);
