#include "uninstall/RemovalScope.h"

#include "core/FullPath.h"
#include "core/ProductNames.h"
#include "core/Registration.h"
#include "core/Registry.h"
#include "core/ShellFolders.h"

namespace {

bool FullFolder(const char* path, CString& folder) {
  if (path == nullptr || *path == '\0' || !GetFullPath(path, folder)) return false;
  while (folder.GetLength() > 3 && folder.EndsWith('\\')) folder = folder.Left(folder.GetLength() - 1);
  return true;
}

void AddShellFolders(std::vector<OwnedFolder>& folders, bool allUsers) {
  const struct {
    ShellFolder m_which;
    OwnedKind m_kind;
  } kShellFolders[] = {{ShellFolder::kPrograms, OwnedKind::kPrograms},
                       {ShellFolder::kDesktop, OwnedKind::kDesktop},
                       {ShellFolder::kStartup, OwnedKind::kStartup}};
  for (const auto& shellFolder : kShellFolders) {
    CString folder;
    if (FullFolder(ReadShellFolder(shellFolder.m_which, allUsers), folder))
      folders.push_back({shellFolder.m_kind, folder});
  }
}

}  // namespace

InstallScope ReadRegisteredScope(const char* installDir) {
  CString folder;
  if (FullFolder(installDir, folder) && FindRegistrationRootOf(folder) == HKEY_CURRENT_USER)
    return InstallScope::kCurrentUser;
  const CString value = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, kAllUsersValue);
  if (value == "B") return InstallScope::kAllUsers;
  if (value == "A") return InstallScope::kCurrentUser;
  return InstallScope::kUnknown;
}

std::vector<OwnedFolder> ListInstallFolder(const char* installDir) {
  std::vector<OwnedFolder> folders;
  CString folder;
  if (FullFolder(installDir, folder)) folders.push_back({OwnedKind::kInstallFolder, folder});
  return folders;
}

std::vector<OwnedFolder> ListOwnedFolders(const char* installDir, InstallScope scope) {
  std::vector<OwnedFolder> folders = ListInstallFolder(installDir);
  if (scope != InstallScope::kCurrentUser) AddShellFolders(folders, true);
  if (scope != InstallScope::kAllUsers) AddShellFolders(folders, false);
  return folders;
}
