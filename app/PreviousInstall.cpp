#include "app/PreviousInstall.h"

#include <windows.h>

#include <cstdio>

#include "app/GroupRecovery.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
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

CString FindPreviousInstallFolder() {
  CString folder = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, kPathValue);
  if (folder.IsEmpty()) {
    const CString appPath = ReadRegistryString(HKEY_LOCAL_MACHINE, kAppPathKey, "");
    const int program = appPath.Find(CString("\\") + kMainProgramName);
    folder = program >= 0 ? appPath.Left(program) : CString();
  }
  if (folder.EndsWith('\\')) folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

void RecoverEarlierGroup(CSetupSettings& settings) {
  CString log = JoinPath(settings.m_strInstallDir, kInstallLogName);
  if (!CanOpen(log)) log = JoinPath(settings.m_strInstallDir, kEarlierInstallLogName);

  const bool allUsers = settings.m_bAllUsers != 0;
  const CString programs = ReadShellFolder(ShellFolder::kPrograms, allUsers);
  const CString startup = ReadShellFolder(ShellFolder::kStartup, allUsers);
  RecoverGroupFromLog(log, programs, startup, settings.m_strGroupName);
}
