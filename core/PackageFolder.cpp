#include "core/PackageFolder.h"

#include <windows.h>

#include <cstdint>

#include "framework/Handles.h"

namespace {

constexpr char kHandleVariable[] = "TSL_PACKAGE_FOLDER_HANDLE";

// A handle's value in decimal, as the package writes it: digits alone,
// without sign or leading zero, and no larger than a handle holds.
bool ParseHandleValue(const char* text, HANDLE& handle) {
  if (text[0] < '1' || text[0] > '9') return false;
  unsigned long long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (value > (static_cast<unsigned long long>(UINTPTR_MAX) - digit) / 10) return false;
    value = value * 10 + digit;
  }
  handle = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(value));
  return true;
}

// The variable's text, read whole, then gone from the environment.
bool TakeVariable(char* buffer, DWORD size) {
  SetLastError(ERROR_SUCCESS);
  const DWORD length = GetEnvironmentVariableA(kHandleVariable, buffer, size);
  const bool present = length != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  if (present) SetEnvironmentVariableA(kHandleVariable, nullptr);
  return present && length > 0 && length < size;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool IsFolderOfHandle(HANDLE handle, const char* setupFolder) {
  // Any value may arrive here: only a disk object is asked for its identity.
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION given = {};
  if (!GetFileInformationByHandle(handle, &given) || !(given.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  UniqueFile folder(CreateFileA(setupFolder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION own = {};
  return folder && GetFileInformationByHandle(folder.Get(), &own) && (own.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         SameIdentity(given, own);
}

}  // namespace

bool IsOwnPackageFolder(const char* setupFolder) {
  char text[32];
  HANDLE handle = nullptr;
  if (!TakeVariable(text, sizeof text) || !ParseHandleValue(text, handle)) return false;
  return setupFolder != nullptr && setupFolder[0] != '\0' && IsFolderOfHandle(handle, setupFolder);
}
