#pragma once
// Everything an installation leaves on the machine, taken away before a
// test and again after it: the install folders, the program groups and the
// product's desktop and startup links of the current user and of all users,
// and the registry entries.
#include <vector>

#include "framework/String.h"

// The folder a first installation proposes: the 32-bit Program Files
// folder + "\Tessaly 6".
CString GetDefaultInstallDir();

// The folder a first installation without administrator rights proposes:
// the user's own programs folder, "%LOCALAPPDATA%\Programs", + "\Tessaly 6".
CString GetUserDefaultInstallDir();

// A "Shell Folders" value as setup reads it: "Programs", "Desktop" or
// "Startup" of the current user, or their "Common " forms for all users.
CString ReadShellFolder(bool allUsers, const char* name);

class CInstallCleanup {
 public:
  CInstallCleanup();
  ~CInstallCleanup();
  CInstallCleanup(const CInstallCleanup&) = delete;
  CInstallCleanup& operator=(const CInstallCleanup&) = delete;

  // Further places a test installs into; the default folder and the group
  // "Tessaly 6" are always cleared.
  void AddInstallFolder(const CString& folder) { m_folders.push_back(folder); }
  void AddGroup(const CString& group) { m_groups.push_back(group); }

  // False when something could not be removed.
  bool Clear() const;

 private:
  std::vector<CString> m_folders;
  std::vector<CString> m_groups;
};
