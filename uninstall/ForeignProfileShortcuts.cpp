#include "uninstall/ForeignProfileShortcuts.h"

#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Registry.h"
#include "core/ShellFolders.h"
#include "framework/ResourceString.h"
#include "res/resource.h"
#include "uninstall/FixedNamePaths.h"
#include "uninstall/ProfileFolders.h"
#include "uninstall/RemovalPaths.h"

namespace {

// The shortcuts that setup makes in a program group, by their string table
// names, as the install run names them.
const UINT kGroupLinkNames[] = {IDS_PRODUCT_NAME, IDS_HELP_LINK, IDS_README_LINK, IDS_UNINSTALL_LINK};

bool ReadValue(HKEY shellFolders, ShellFolder which, CString& value) {
  return ReadRegistryText(shellFolders, GetShellFolderValueName(which, false), kShellValueBufferSize, value) &&
         !value.IsEmpty();
}

// Attributes are left alone: they would be written through a link.
void DeleteFileWithin(const CString& path) {
  if (path.GetLength() < kPathBufferSize) DeleteFileA(path);
}

void DeleteFixedNameLink(HKEY shellFolders, ShellFolder which, const CString& profileFolder) {
  CString value, folder, linkPath;
  if (ReadValue(shellFolders, which, value) && AcceptForeignFolder(profileFolder, value, nullptr, folder) &&
      ComposeFixedNameLink(folder, linkPath))
    DeleteFileWithin(linkPath);
}

void RemoveGroupLinks(const CString& profileFolder, const CString& programs) {
  CString group;
  if (!AcceptForeignFolder(profileFolder, programs, kProductFolderName, group)) return;
  for (UINT nameId : kGroupLinkNames) DeleteFileWithin(JoinPath(group, AfxLoadString(nameId) + ".lnk"));
  RemoveDirectoryA(group);
}

}  // namespace

void RemoveForeignProfileShortcuts(UniqueRegKey shellFolders, const char* sid) {
  CString profileFolder;
  if (!ReadProfileFolder(sid, profileFolder)) return;
  DeleteFixedNameLink(shellFolders.Get(), ShellFolder::kStartup, profileFolder);
  DeleteFixedNameLink(shellFolders.Get(), ShellFolder::kDesktop, profileFolder);
  CString programs;
  const bool hasPrograms = ReadValue(shellFolders.Get(), ShellFolder::kPrograms, programs);
  shellFolders.Reset();
  if (hasPrograms) RemoveGroupLinks(profileFolder, programs);
}
