#include "uninstall/RegistryKeys.h"

#include <cstring>
#include <utility>

#include "core/SetupLog.h"
#include "uninstall/FixedNamePaths.h"

namespace {

// Windows before Vista (64-bit XP aside) lacks the call that deletes within
// a view; there the plain delete is the only view there is.
using DeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);

DeleteKeyExFn FindDeleteKeyEx() {
  const HMODULE advapi = GetModuleHandleA("advapi32.dll");
  if (advapi == nullptr) return nullptr;
  return reinterpret_cast<DeleteKeyExFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExA")));
}

// Key names and values alike: 511 bytes and the terminator.
constexpr DWORD kNameBufferBytes = kShellValueBufferSize;

KeyDeletion g_deletion = nullptr;

}  // namespace

UniqueRegKey OpenKeyFullAccess(HKEY root, const char* path) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS) key.Reset();
  return key;
}

void SetKeyDeletion(KeyDeletion deletion) { g_deletion = deletion; }

namespace {

LONG DeleteSingleKeyResult(HKEY root, const char* path) {
  if (g_deletion != nullptr) return g_deletion(root, path);
  static const DeleteKeyExFn deleteKeyEx = FindDeleteKeyEx();
  if (deleteKeyEx != nullptr) return deleteKeyEx(root, path, KEY_WOW64_32KEY, 0);
  return RegDeleteKeyA(root, path);
}

}  // namespace

bool DeleteSingleKey(HKEY root, const char* path) {
  const LONG result = DeleteSingleKeyResult(root, path);
  SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

bool EnumSubkeyName(HKEY key, DWORD index, CString& name) {
  char buffer[kNameBufferBytes] = "";
  if (RegEnumKeyA(key, index, buffer, kNameBufferBytes) != ERROR_SUCCESS) return false;
  name = CString(buffer, static_cast<int>(strnlen(buffer, kNameBufferBytes - 1)));
  return true;
}

bool DeleteKeyTree(HKEY root, const char* path) {
  UniqueRegKey key = OpenKeyFullAccess(root, path);
  if (key) {
    CString name;
    DWORD index = 0;
    while (EnumSubkeyName(key.Get(), index, name))
      if (!DeleteKeyTree(key.Get(), name)) ++index;  // a deleted subkey moves the next one up to this index
  }
  key.Reset();
  return DeleteSingleKey(root, path);
}

void DeleteKeyIfNoSubkeys(HKEY root, const char* path) {
  UniqueRegKey key = OpenKeyFullAccess(root, path);
  if (!key) return;
  DWORD subkeys = 0;
  CString name;
  while (EnumSubkeyName(key.Get(), subkeys, name)) ++subkeys;
  key.Reset();
  if (subkeys == 0) DeleteSingleKey(root, path);
}

namespace {

// Not in the headers of this build.
constexpr DWORD kOpenLink = 0x00000008;  // REG_OPTION_OPEN_LINK
constexpr DWORD kRegLink = 6;            // REG_LINK

// ntdll's delete of the key that the handle names: the one looked at,
// whatever its name leads to by now.
using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);

NtDeleteKeyFn FindNtDeleteKey() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<NtDeleteKeyFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDeleteKey")));
}

UniqueRegKey OpenAsItself(HKEY parent, const char* name) {
  UniqueRegKey key;
  if (RegOpenKeyExA(parent, name, kOpenLink, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS)
    key.Reset();
  return key;
}

void TellLinkLeft(const char* path) { LogFormat("Registry link left as it is, not followed: %s", path); }

// The key at root\path, each part opened as itself; invalid, with the last
// error set, when a part is missing or a link.
UniqueRegKey OpenPathNoLinks(HKEY root, const char* path) {
  UniqueRegKey key;
  HKEY at = root;
  const CString whole(path);
  int start = 0;
  while (start <= whole.GetLength()) {
    int end = whole.Find('\\', start);
    if (end < 0) end = whole.GetLength();
    const CString part = whole.Mid(start, end - start);
    UniqueRegKey next = OpenAsItself(at, part);
    if (!next) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return UniqueRegKey();
    }
    if (IsRegistryLink(next.Get())) {
      TellLinkLeft(whole.Left(end));
      SetLastError(ERROR_FILE_NOT_FOUND);
      return UniqueRegKey();
    }
    key = std::move(next);
    at = key.Get();
    start = end + 1;
  }
  return key;
}

LONG DeleteOpenedKey(HKEY parent, const char* name, HKEY key) {
  if (g_deletion != nullptr) return g_deletion(parent, name);
  const NtDeleteKeyFn ntDeleteKey = FindNtDeleteKey();
  if (ntDeleteKey == nullptr) return DeleteSingleKeyResult(parent, name);
  return ntDeleteKey(key) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Everything below `key` that can go, then the key; links stay.
bool DeleteOpenedTree(HKEY parent, const char* name, UniqueRegKey key) {
  CString subkey;
  DWORD index = 0;
  while (EnumSubkeyName(key.Get(), index, subkey)) {
    UniqueRegKey child = OpenAsItself(key.Get(), subkey);
    if (!child) {
      ++index;
    } else if (IsRegistryLink(child.Get())) {
      TellLinkLeft(subkey);
      ++index;
    } else if (!DeleteOpenedTree(key.Get(), subkey, std::move(child))) {
      ++index;  // a deleted subkey moves the next one up to this index
    }
  }
  const LONG result = DeleteOpenedKey(parent, name, key.Get());
  SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

// The parent of root\path (its parts opened as themselves; `owned` keeps
// it open) and the last part's name.
bool OpenParentNoLinks(HKEY root, const char* path, UniqueRegKey& owned, HKEY& parent, CString& name) {
  const CString whole(path);
  const int slash = whole.ReverseFind('\\');
  if (slash < 0) {
    name = whole;
    parent = root;
    return true;
  }
  name = whole.Mid(slash + 1);
  owned = OpenPathNoLinks(root, whole.Left(slash));
  parent = owned.Get();
  return owned.IsValid();
}

}  // namespace

bool IsRegistryLink(HKEY key) {
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
  return (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) && type == kRegLink;
}

namespace {

// The key itself, opened through its checked parent; empty, with "not found"
// as the last error, where it is missing or is a link (which stays).
UniqueRegKey OpenKeyToDelete(HKEY root, const char* path, UniqueRegKey& owned, HKEY& parent, CString& name) {
  if (!OpenParentNoLinks(root, path, owned, parent, name)) return UniqueRegKey();
  UniqueRegKey key = OpenAsItself(parent, name);
  if (key && IsRegistryLink(key.Get())) {
    TellLinkLeft(path);
    key = UniqueRegKey();
  }
  if (!key) SetLastError(ERROR_FILE_NOT_FOUND);
  return key;
}

}  // namespace

bool DeleteKeyTreeNoLinks(HKEY root, const char* path) {
  UniqueRegKey owned;
  HKEY parent = nullptr;
  CString name;
  UniqueRegKey key = OpenKeyToDelete(root, path, owned, parent, name);
  if (!key) return false;
  return DeleteOpenedTree(parent, name, std::move(key));
}

bool DeleteKeyIfNoSubkeysNoLinks(HKEY root, const char* path) {
  UniqueRegKey owned;
  HKEY parent = nullptr;
  CString name;
  SetLastError(ERROR_FILE_NOT_FOUND);
  UniqueRegKey key = OpenKeyToDelete(root, path, owned, parent, name);
  if (!key) return false;
  CString subkey;
  if (EnumSubkeyName(key.Get(), 0, subkey)) {
    // As Windows answers the delete of a key that has subkeys.
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const LONG result = DeleteOpenedKey(parent, name, key.Get());
  SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}
