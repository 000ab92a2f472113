#include "app/PreviousInstall.h"

#include <windows.h>

#include <cstdio>

#include "app/GroupRecovery.h"
#include "app/SetupSettings.h"
#include "install/Registry.h"
#include "install/RegistryEntries.h"

namespace {
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool CanOpen(const CString& path) {
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}
}  // namespace

CString FindPreviousInstallFolder() {
  CString folder = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "Path");
  if (folder.IsEmpty()) {
    const CString appPath = ReadRegistryString(HKEY_LOCAL_MACHINE, kAppPathKey, "");
    const int program = appPath.Find("\\TslyCap6.exe");
    folder = program >= 0 ? appPath.Left(program) : CString();
  }
  if (folder.EndsWith('\\')) folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

void RecoverEarlierGroup() {
  CString log = SetupSettings.m_strInstallDir + "\\TslUnInst.log";
  if (!CanOpen(log)) log = SetupSettings.m_strInstallDir + "\\install.log";

  const bool allUsers = SetupSettings.m_bAllUsers != 0;
  const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const CString programs = ReadRegistryString(root, kShellFoldersKey, allUsers ? "Common Programs" : "Programs");
  const CString startup = ReadRegistryString(root, kShellFoldersKey, allUsers ? "Common Startup" : "Startup");
  RecoverGroupFromLog(log, programs, startup, SetupSettings.m_strGroupName);
}
