#include "tests/e2e/ProductRegistry.h"

#include <windows.h>

#include "framework/Handles.h"
#include "framework/String.h"

namespace {

const char g_szSoftwareKey[] = "SOFTWARE";
const char g_szVendorName[] = "Corvantis";

bool DeleteKeyTree(HKEY parent, const char* name) {
  UniqueRegKey key;
  if (RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS)
    return false;
  char subkey[256];
  DWORD length = sizeof subkey;
  // Always the first: each deletion moves the rest up.
  while (RegEnumKeyExA(key.Get(), 0, subkey, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    if (!DeleteKeyTree(key.Get(), subkey)) return false;
    length = sizeof subkey;
  }
  key.Reset();
  return RegDeleteKeyExA(parent, name, KEY_WOW64_32KEY, 0) == ERROR_SUCCESS;
}

}  // namespace

bool IsVendorKeyPresent() {
  UniqueRegKey key;
  const CString path = CString(g_szSoftwareKey) + "\\" + g_szVendorName;
  return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) == ERROR_SUCCESS;
}

bool RemoveVendorKey() {
  if (!IsVendorKeyPresent()) return true;
  UniqueRegKey software;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_szSoftwareKey, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY,
                    software.Receive()) != ERROR_SUCCESS)
    return false;
  DeleteKeyTree(software.Get(), g_szVendorName);
  return !IsVendorKeyPresent();
}
