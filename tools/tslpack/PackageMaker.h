#pragma once
// `tslpack make`: a setup folder from a folder of the application's files,
// with a payload list in an order that works on a first installation.
#include <string>
#include <vector>

struct PackageOptions {
  std::string m_strSetupProgram;             // copied in as setup.exe
  std::vector<std::string> m_x64Patterns;    // "File Copy x64: " for the files they match
  std::vector<std::string> m_ifAbsent;       // "File Copy ind: " for these libraries
  std::vector<std::string> m_deleteNames;    // "File Del: " records
};

// The payload list's records for the application folder, in order: the
// main program first (it makes the install folder), the uninstaller, the
// other files of the top folder, then each subfolder's "Make Dir: " before
// the records that copy into it, then the deletions.
std::vector<std::string> PlanPayloadList(const std::string& applicationFolder, const PackageOptions& options);

// Copies the application's files and setup.exe into the setup folder and
// writes the payload list. An empty result means done; otherwise what failed.
std::string MakeSetupFolder(const std::string& applicationFolder, const std::string& setupFolder,
                            const PackageOptions& options);
