#include "uninstall/RegistryCleanup.h"

#include <windows.h>
#include <shlobj.h>

#include "core/ProductNames.h"
#include "core/Registration.h"
#include "core/Registry.h"
#include "core/SetupLog.h"
#include "uninstall/FixedNamePaths.h"
#include "uninstall/RegistryKeys.h"

namespace {

// The entries' names below their lists.
const char* const kUninstallEntry = kProductFolderName;
const char* const kAppPathEntry = kMainProgramName;

const char kUserClassesKey[] = "Software\\Classes";
const char kFileExtsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char kFileExtsValue[] = "Application";
const char* const kImageExtensions[] = {".bmp", ".dib", ".gif", ".jpg", ".jpeg", ".tif",
                                        ".tiff", ".png", ".cmp", ".tga", ".wpg"};
constexpr int kImageExtensionCount = sizeof kImageExtensions / sizeof kImageExtensions[0];

// A key that is not there is no news; one that stays is a failure.
void TellKeyDeletion(bool deleted, HKEY root, const char* path) {
  const DWORD error = GetLastError();
  const CString subject = CString(NameRegistryRoot(root)) + "\\" + path;
  if (deleted)
    LogFormat("Key deleted: %s", subject.GetString());
  else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
    ReportFailure("delete key", subject, error);
}

void RemoveProductKey(HKEY root) { TellKeyDeletion(DeleteKeyTree(root, kProductKey), root, kProductKey); }

// A user's settings key that registers that user's own installation in
// another folder is that installation's, not this one's.
bool RegistersAnotherInstallation(HKEY user, const CString& installDir) {
  if (installDir.IsEmpty()) return false;
  const CString registered = FindInstallFolderRegisteredIn(user);
  return !registered.IsEmpty() && !RegistersInstallFolder(user, installDir);
}

// A user's own hive may hold registry links that its user made: none is
// followed there.
void RemoveUserProductKey(HKEY user) {
  TellKeyDeletion(DeleteKeyTreeNoLinks(user, kProductKey), user, kProductKey);
  DeleteKeyIfNoSubkeysNoLinks(user, kMakerKey);
}

void RemoveSettingsOf(HKEY user, const CString& installDir) {
  if (RegistersAnotherInstallation(user, installDir)) {
    LogFormat("Settings key kept: it registers the user's own installation in %s",
              FindInstallFolderRegisteredIn(user).GetString());
    return;
  }
  RemoveUserProductKey(user);
}

void RemoveSettingsOfLoadedProfiles(const CString& installDir) {
  CString profile;
  for (DWORD index = 0; EnumSubkeyName(HKEY_USERS, index, profile); ++index) {
    UniqueRegKey user = OpenKeyFullAccess(HKEY_USERS, profile);
    if (user) RemoveSettingsOf(user.Get(), installDir);
  }
}

// An entry that holds only values goes with one delete; one that has grown
// subkeys stays.
void DeleteEntryUnder(HKEY root, const char* list, const char* entry) {
  const CString path = CString(list) + "\\" + entry;
  // The user's own lists may hold registry links that its user made.
  if (root == HKEY_CURRENT_USER) {
    TellKeyDeletion(DeleteKeyIfNoSubkeysNoLinks(root, path), root, path);
    return;
  }
  UniqueRegKey key = OpenKeyFullAccess(root, list);
  if (key) TellKeyDeletion(DeleteSingleKey(key.Get(), entry), root, path);
}

// The entries of an installation for all users, or of one made with
// administrator rights: the machine's, and the settings of every user but
// one whose own installation lies elsewhere.
void RemoveMachineRegistration(const CString& installDir) {
  // A later setup finds the folder by "Path", else by App Paths, and its
  // scope beside "Path": App Paths goes first, so that a removal ended at any
  // key never leaves the folder findable without its scope.
  DeleteEntryUnder(HKEY_LOCAL_MACHINE, kAppPathList, kAppPathEntry);
  RemoveProductKey(HKEY_LOCAL_MACHINE);
  DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, kMakerKey);
  RemoveSettingsOf(HKEY_CURRENT_USER, installDir);
  RemoveSettingsOfLoadedProfiles(installDir);
  // The classes root merges in the user's own classes, which the user writes.
  TellKeyDeletion(DeleteKeyTreeNoLinks(HKEY_CLASSES_ROOT, kDocumentType), HKEY_CLASSES_ROOT, kDocumentType);
  DeleteEntryUnder(HKEY_LOCAL_MACHINE, kUninstallList, kUninstallEntry);
}

// The entries of an installation made without administrator rights: the
// user's own, all under HKEY_CURRENT_USER. The machine's entries and other
// users' belong to other installations.
void RemoveUserRegistration() {
  DeleteEntryUnder(HKEY_CURRENT_USER, kAppPathList, kAppPathEntry);
  RemoveUserProductKey(HKEY_CURRENT_USER);
  const CString userDocumentType = CString(kUserClassesKey) + "\\" + kDocumentType;
  TellKeyDeletion(DeleteKeyTreeNoLinks(HKEY_CURRENT_USER, userDocumentType), HKEY_CURRENT_USER, userDocumentType);
  DeleteEntryUnder(HKEY_CURRENT_USER, kUninstallList, kUninstallEntry);
}

// Where the types' associations live, and the value that holds each one
// (null: the type key's default value).
struct AssociationRoot {
  UniqueRegKey key;
  const char* valueName = nullptr;
};

AssociationRoot OpenAssociationRoot() {
  AssociationRoot root;
  root.key = OpenKeyFullAccess(HKEY_CURRENT_USER, kFileExtsKey);
  if (root.key) {
    root.valueName = kFileExtsValue;
    return root;
  }
  root.key = OpenKeyFullAccess(HKEY_CLASSES_ROOT, nullptr);
  return root;
}

// The text an owned type gets back, empty when the earlier one is unknown;
// empty too for a type that is not the application's.
CString CollectEarlierAssociation(const AssociationRoot& root, const char* extension) {
  UniqueRegKey type = OpenKeyFullAccess(root.key.Get(), extension);
  if (!type) return CString();
  CString value, earlier;
  if (!ReadRegistryText(type.Get(), root.valueName, kShellValueBufferSize, value) || value.IsEmpty()) return CString();
  if (!CarriesOwnershipMark(value)) return CString();
  if (!ReadRegistryText(type.Get(), kOldAssociationValue, kShellValueBufferSize, earlier)) return CString();
  return earlier;
}

// True when the type was the application's and has been given back.
bool GiveBackAssociation(const AssociationRoot& root, const char* extension, const CString& earlier) {
  UniqueRegKey type = OpenKeyFullAccess(root.key.Get(), extension);
  if (!type) return false;
  CString value;
  if (!ReadRegistryText(type.Get(), root.valueName, kShellValueBufferSize, value) || !CarriesOwnershipMark(value)) return false;
  const LONG given = !earlier.IsEmpty()
                         ? RegSetValueExA(type.Get(), root.valueName, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(earlier.GetString()),
                                          static_cast<DWORD>(earlier.GetLength() + 1))
                         : RegDeleteValueA(type.Get(), root.valueName);
  if (given != ERROR_SUCCESS) ReportFailure("give the image type back", extension, static_cast<unsigned long>(given));
  RegDeleteValueA(type.Get(), kOldAssociationValue);
  LogFormat("Image type %s given back%s%s", extension, earlier.IsEmpty() ? ": association removed" : " to ",
            earlier.GetString());
  return true;
}

}  // namespace

void RemoveRegistryEntries(HKEY registrationRoot, const CString& installDir) {
  if (registrationRoot == HKEY_CURRENT_USER)
    RemoveUserRegistration();
  else
    RemoveMachineRegistration(installDir);
}

void RemoveRegistryEntries() { RemoveRegistryEntries(HKEY_LOCAL_MACHINE, CString()); }

bool RestoreOwnedAssociations() {
  const AssociationRoot root = OpenAssociationRoot();
  if (!root.key) return false;

  CString earlier[kImageExtensionCount];
  for (int i = 0; i < kImageExtensionCount; ++i) earlier[i] = CollectEarlierAssociation(root, kImageExtensions[i]);

  bool changed = false;
  for (int i = 0; i < kImageExtensionCount; ++i)
    if (GiveBackAssociation(root, kImageExtensions[i], earlier[i])) changed = true;
  return changed;
}

void RestoreImageAssociations() {
  if (RestoreOwnedAssociations()) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}
