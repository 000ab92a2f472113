#pragma once
// `tslpack make`: a setup folder from a folder of the application's files,
// with a payload list in an order that works on a first installation.
#include <string>
#include <vector>

struct PackageOptions {
  std::string m_strSetupProgram;             // copied in as setup.exe
  // Patterns as PackagePattern.h matches them; each must match a file.
  std::vector<std::string> m_x64Patterns;    // "File Copy x64: " for the files they match
  std::vector<std::string> m_ifAbsent;       // "File Copy ind: " for the libraries they match
  std::vector<std::string> m_deleteNames;    // "File Del: " records
  bool m_bReplace = false;                   // empty a setup folder that holds what this make would not make
};

// The payload list's records for the application folder, in order: the
// main program first (it makes the install folder), the uninstaller, the
// other files of the top folder, then each subfolder's "Make Dir: " before
// the records that copy into it (a library of --if-absent among them), then
// the deletions.
std::vector<std::string> PlanPayloadList(const std::string& applicationFolder, const PackageOptions& options);

// Empty when every pattern of --x64 and --if-absent matches a file of the
// application folder; otherwise which one matches nothing.
std::string CheckPackagePatterns(const std::string& applicationFolder, const PackageOptions& options);

// Copies the application's files and setup.exe into the setup folder and
// writes the payload list. The setup folder is new or emptied first: one
// that holds anything this make would not make is refused unless
// m_bReplace (and then emptied only when it holds a payload list), so no
// file of an earlier run is ever shipped. An empty result means done;
// otherwise what failed; a refusal leaves the setup folder as it was.
std::string MakeSetupFolder(const std::string& applicationFolder, const std::string& setupFolder,
                            const PackageOptions& options);
