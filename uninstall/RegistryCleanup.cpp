#include "uninstall/RegistryCleanup.h"

#include <windows.h>
#include <shlobj.h>

#include "core/ProductNames.h"
#include "core/Registry.h"
#include "uninstall/FixedNamePaths.h"
#include "uninstall/RegistryKeys.h"

namespace {

// The entries' names below their lists.
const char* const kUninstallEntry = kProductFolderName;
const char* const kAppPathEntry = kMainProgramName;

const char kFileExtsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char kFileExtsValue[] = "Application";
const char kOldAssociationValue[] = "TslyCapOld";
const char* const kImageExtensions[] = {".bmp", ".dib", ".gif", ".jpg", ".jpeg", ".tif",
                                        ".tiff", ".png", ".cmp", ".tga", ".wpg"};
constexpr int kImageExtensionCount = sizeof kImageExtensions / sizeof kImageExtensions[0];

void RemoveSettingsOf(HKEY user) {
  DeleteKeyTree(user, kProductKey);
  DeleteKeyIfNoSubkeys(user, kMakerKey);
}

void RemoveSettingsOfLoadedProfiles() {
  CString profile;
  for (DWORD index = 0; EnumSubkeyName(HKEY_USERS, index, profile); ++index) {
    UniqueRegKey user = OpenKeyFullAccess(HKEY_USERS, profile);
    if (user) RemoveSettingsOf(user.Get());
  }
}

// An entry that holds only values goes with one delete; one that has grown
// subkeys stays.
void DeleteEntryUnder(const char* list, const char* entry) {
  UniqueRegKey key = OpenKeyFullAccess(HKEY_LOCAL_MACHINE, list);
  if (key) DeleteSingleKey(key.Get(), entry);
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
  if (!earlier.IsEmpty())
    RegSetValueExA(type.Get(), root.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(earlier.GetString()),
                   static_cast<DWORD>(earlier.GetLength() + 1));
  else
    RegDeleteValueA(type.Get(), root.valueName);
  RegDeleteValueA(type.Get(), kOldAssociationValue);
  return true;
}

}  // namespace

void RemoveRegistryEntries() {
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kProductKey);
  DeleteKeyTree(HKEY_CURRENT_USER, kProductKey);
  DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, kMakerKey);
  DeleteKeyIfNoSubkeys(HKEY_CURRENT_USER, kMakerKey);
  RemoveSettingsOfLoadedProfiles();
  DeleteKeyTree(HKEY_CLASSES_ROOT, kDocumentType);
  DeleteEntryUnder(kUninstallList, kUninstallEntry);
  DeleteEntryUnder(kAppPathList, kAppPathEntry);
}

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
