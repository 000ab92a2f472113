#include "tests/e2e/InstalledProduct.h"

#include <windows.h>

#include "framework/Handles.h"

namespace {

CString ReadValue(HKEY root, const char* key, const char* name) {
  UniqueRegKey handle;
  if (RegOpenKeyExA(root, key, 0, KEY_READ | KEY_WOW64_32KEY, handle.Receive()) != ERROR_SUCCESS)
    return "<missing>";
  char buffer[1024] = "";
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(handle.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return "<missing>";
  return type == REG_SZ ? CString(buffer) : CString("<not REG_SZ>");
}

}  // namespace

CString ReadMachineValue(const char* key, const char* name) { return ReadValue(HKEY_LOCAL_MACHINE, key, name); }

CString ReadUserValue(const char* key, const char* name) { return ReadValue(HKEY_CURRENT_USER, key, name); }

std::vector<CString> GroupLinkNames() {
  return {"Tessaly 6.lnk", "Tessaly 6 Help.lnk", "Read about Tessaly 6.lnk", "Uninstall Tessaly 6.lnk"};
}
