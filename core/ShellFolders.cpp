#include "core/ShellFolders.h"

#include "core/ProductNames.h"
#include "core/Registry.h"

const char* GetShellFolderValueName(ShellFolder folder, bool allUsers) {
  switch (folder) {
    case ShellFolder::kPrograms:
      return allUsers ? "Common Programs" : "Programs";
    case ShellFolder::kStartup:
      return allUsers ? "Common Startup" : "Startup";
    case ShellFolder::kDesktop:
      return allUsers ? "Common Desktop" : "Desktop";
  }
  return "";
}

CString ReadShellFolder(ShellFolder folder, bool allUsers) {
  const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  return ReadRegistryString(root, kShellFoldersKey, GetShellFolderValueName(folder, allUsers));
}
