#include "app/PreviousInstall.h"

#include <windows.h>

#include <cstdio>

#include "app/GroupRecovery.h"
#include "core/PathHelpers.h"
#include "core/Elevation.h"
#include "core/ProductNames.h"
#include "core/Registration.h"
#include "core/Registry.h"
#include "core/ShellFolders.h"

namespace {

bool CanOpen(const CString& path) {
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}
}  // namespace

PreviousInstall FindPreviousInstall() {
  PreviousInstall found;
  // A process without the rights registers under the user's own key: there
  // is the installation it can upgrade. With the rights, the machine's
  // entries alone, as ever.
  if (!IsProcessElevated()) {
    found.m_strFolder = FindInstallFolderRegisteredIn(HKEY_CURRENT_USER);
    if (!found.m_strFolder.IsEmpty()) {
      found.m_hRoot = HKEY_CURRENT_USER;
      return found;
    }
  }
  found.m_strFolder = FindInstallFolderRegisteredIn(HKEY_LOCAL_MACHINE);
  return found;
}

CString FindPreviousInstallFolder() { return FindPreviousInstall().m_strFolder; }

bool WasPreviousInstallForAllUsers(const PreviousInstall& previous) {
  return ReadRegistryString(previous.m_hRoot, kProductKey, kAllUsersValue) == "B";
}

void RecoverEarlierGroup(CSetupSettings& settings) {
  CString log = JoinPath(settings.m_strInstallDir, kInstallLogName);
  if (!CanOpen(log)) log = JoinPath(settings.m_strInstallDir, kEarlierInstallLogName);

  const bool allUsers = settings.m_bAllUsers != 0;
  const CString programs = ReadShellFolder(ShellFolder::kPrograms, allUsers);
  const CString startup = ReadShellFolder(ShellFolder::kStartup, allUsers);
  RecoverGroupFromLog(log, programs, startup, settings.m_strGroupName);
}
