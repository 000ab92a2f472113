#include "install/Registry.h"

#include <cstring>

#include "framework/Handles.h"

namespace {
// At most 259 characters and the terminating zero.
constexpr DWORD kValueBufferBytes = 260;
}  // namespace

CString ReadRegistryString(HKEY root, const char* subkey, const char* valueName) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS) return CString();

  char buffer[kValueBufferBytes + 1] = {};  // one spare byte: data stored without a terminator
  DWORD size = kValueBufferBytes;
  if (RegQueryValueExA(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    return CString();
  if (size > kValueBufferBytes) return CString();
  const size_t length = strnlen(buffer, size);
  if (length >= kValueBufferBytes) return CString();  // 260 characters leave no room for the terminator
  return CString(buffer, static_cast<int>(length));
}

bool WriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text) {
  UniqueRegKey key;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.Receive(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
  return RegSetValueExA(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}
