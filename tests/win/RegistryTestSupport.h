#pragma once
// Registry helpers for tests: reading back through the 64-bit view, and
// removing what a test wrote from the 32-bit view.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "framework/Handles.h"

// The value as a 64-bit program sees it in the key path given (which names
// Wow6432Node explicitly when the test means the 32-bit view); "<missing>"
// when it cannot be read.
inline std::string ReadValueIn64BitView(HKEY root, const char* key, const char* value) {
  UniqueRegKey handle;
  if (RegOpenKeyExA(root, key, 0, KEY_READ | KEY_WOW64_64KEY, handle.Receive()) != ERROR_SUCCESS) return "<missing>";
  char buffer[4096] = {};
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(handle.Get(), value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return "<missing>";
  return type == REG_SZ ? std::string(buffer) : "<not REG_SZ>";
}

// Deletes parent\child with everything below it, in the 32-bit view.
inline void DeleteTreeIn32BitView(HKEY root, const char* parent, const char* child) {
  UniqueRegKey handle;
  if (RegOpenKeyExA(root, parent, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, handle.Receive()) == ERROR_SUCCESS)
    SHDeleteKeyA(handle.Get(), child);
}

// Everything an installation writes to the registry, gone, as before a
// first installation.
inline void DeleteProductKeys() {
  DeleteTreeIn32BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis", "Tessaly 6");
  DeleteTreeIn32BitView(HKEY_LOCAL_MACHINE, "SOFTWARE", "Corvantis");
  DeleteTreeIn32BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", "TslyCap6.exe");
  DeleteTreeIn32BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "Tessaly 6");
}
