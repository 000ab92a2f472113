#include "uninstall/UninstallRun.h"

#include <windows.h>

#include <utility>

#include "core/KeptAside.h"
#include "core/ProductNames.h"
#include "core/Registration.h"
#include "core/Registry.h"
#include "core/SetupLog.h"
#include "core/ShellFolders.h"
#include "uninstall/DeleteMatchingFiles.h"
#include "uninstall/FixedNamePaths.h"
#include "uninstall/ForeignProfileShortcuts.h"
#include "uninstall/LogRemoval.h"
#include "uninstall/OwnedRemoval.h"
#include "uninstall/ProfileFolders.h"
#include "uninstall/RegistryCleanup.h"
#include "uninstall/RegistryKeys.h"
#include "uninstall/RemovalScope.h"

namespace {

// A value that is missing, too long for its buffer or empty skips its action.
bool ReadShellFolderOf(HKEY shellFolders, ShellFolder which, bool allUsers, CString& folder) {
  return ReadRegistryText(shellFolders, GetShellFolderValueName(which, allUsers), kShellValueBufferSize, folder) &&
         !folder.IsEmpty();
}

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

void DeleteFixedNameLinkIn(HKEY shellFolders, ShellFolder which, bool allUsers) {
  CString folder, linkPath;
  if (!ReadShellFolderOf(shellFolders, which, allUsers, folder) || !ComposeFixedNameLink(folder, linkPath)) return;
  if (DeleteFileA(linkPath))
    LogFormat("Shortcut deleted: %s", linkPath.GetString());
  else if (!IsGone(GetLastError()))
    ReportFailure("delete shortcut", linkPath, GetLastError());
}

// Removing a folder that holds something is no failure: it stays, and the
// log says so.
void RemoveFolderAndTell(const char* folder) {
  if (RemoveDirectoryA(folder)) {
    LogFormat("Folder removed: %s", folder);
    return;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_DIR_NOT_EMPTY)
    LogFormat("Folder kept, not empty: %s", folder);
  else if (!IsGone(error))
    ReportFailure("remove folder", folder, error);
}

// Every file in the group goes, the installation's or not; the group then
// goes too unless a subfolder holds it.
void RemoveFixedNameGroup(const CString& programsFolder) {
  CString groupPath;
  if (!ComposeFixedNameGroup(programsFolder, groupPath)) return;
  DeleteMatchingFiles(groupPath, "*.*");
  RemoveFolderAndTell(groupPath);
}

// Takes over the key: it is closed before the group is removed.
void RemoveFixedNameShortcuts(UniqueRegKey shellFolders, bool allUsers) {
  DeleteFixedNameLinkIn(shellFolders.Get(), ShellFolder::kStartup, allUsers);
  DeleteFixedNameLinkIn(shellFolders.Get(), ShellFolder::kDesktop, allUsers);
  CString programs;
  const bool hasPrograms = ReadShellFolderOf(shellFolders.Get(), ShellFolder::kPrograms, allUsers, programs);
  shellFolders.Reset();
  if (hasPrograms) RemoveFixedNameGroup(programs);
}

void RemoveAllUsersShortcuts() {
  UniqueRegKey shellFolders;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kShellFoldersKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                    shellFolders.Receive()) != ERROR_SUCCESS)
    return;
  RemoveFixedNameShortcuts(std::move(shellFolders), true);
}

// The uninstaller's own profile is as trusted as the uninstaller; every
// other one is another user's to write. An installation of the user alone
// (userAlone) has nothing in other profiles.
void RemoveLoadedProfilesShortcuts(bool userAlone) {
  CString ownSid;
  const bool knowsOwn = GetOwnUserSid(ownSid);
  CString profile;
  for (DWORD index = 0; EnumSubkeyName(HKEY_USERS, index, profile); ++index) {
    UniqueRegKey user = OpenKeyFullAccess(HKEY_USERS, profile);
    if (!user) continue;
    UniqueRegKey shellFolders = OpenKeyFullAccess(user.Get(), kShellFoldersKey);
    if (!shellFolders) continue;
    if (knowsOwn && profile.CompareNoCase(ownSid) == 0)
      RemoveFixedNameShortcuts(std::move(shellFolders), false);
    else if (!userAlone)
      RemoveForeignProfileShortcuts(std::move(shellFolders), profile);
  }
}

// The folder as a base for the logs' relative names, without the backslash
// that the log names were appended to.
CString BaseFolderOf(const CString& installDir) {
  return installDir.EndsWith('\\') ? installDir.Left(installDir.GetLength() - 1) : installDir;
}

}  // namespace

void RunUninstall(const char* installDirWithBackslash) {
  const CString installDir(installDirWithBackslash);
  const CString earlierLog = installDir + kEarlierInstallLogName;
  const CString log = installDir + kInstallLogName;
  const CString baseFolder = BaseFolderOf(installDir);
  // Read before anything goes: the user's own entries name the folder of an
  // installation made without administrator rights.
  const HKEY registrationRoot = FindRegistrationRootOf(baseFolder);
  const bool userAlone = registrationRoot == HKEY_CURRENT_USER;
  LogFormat("Uninstalling from %s (registered under %s)", installDir.GetString(), NameRegistryRoot(registrationRoot));
  // The registration says whose shell folders the logs may name; it goes
  // with the registry entries.
  const InstallScope scope = ReadRegisteredScope(baseFolder);
  // An upgrade that was ended left one version in two places: it becomes
  // whole first, so that the logs below name what is really there. Whatever
  // could not be brought back goes all the same.
  if (!RecoverKeptAside(baseFolder)) DiscardKeptAside(baseFolder);

  RemoveRegistryEntries(registrationRoot, baseFolder);
  RestoreImageAssociations();

  {
    // Held only as long as the logs are replayed: the folder goes below.
    const COwnedFolders owned(ListOwnedFolders(baseFolder, scope));
    // Shortcuts and group folders first, while the logs still name them.
    RemoveLinksAndMadeDirs(earlierLog, owned);
    RemoveLinksAndMadeDirs(log, owned);
  }
  RemoveLoggedFiles(earlierLog, baseFolder, nullptr);
  RemoveLoggedFiles(log, baseFolder, nullptr);
  DeleteMatchingFiles(installDir, kInstallLogName);

  // The folder cannot go while it is the current directory.
  SetCurrentDirectoryA("\\");
  RemoveFolderAndTell(installDir);

  // The all-users folders and other users' profiles hold another
  // installation's shortcuts, never those of the user's own.
  if (!userAlone) RemoveAllUsersShortcuts();
  RemoveLoadedProfilesShortcuts(userAlone);
}
