#include "uninstall/RegistryKeys.h"

#include <cstring>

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
