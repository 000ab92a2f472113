#include "core/Registry.h"

#include <cstring>
#include <vector>

#include "framework/Handles.h"

namespace {
// At most 259 characters and the terminating zero.
constexpr DWORD kValueBufferBytes = 260;
}  // namespace

bool ReadRegistryText(HKEY key, const char* valueName, DWORD bufferBytes, CString& text) {
  text.Empty();
  std::vector<char> buffer(bufferBytes + 1, '\0');  // one spare byte: data stored without a terminator
  DWORD size = bufferBytes;
  if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  if (size > bufferBytes) return false;
  const size_t length = strnlen(buffer.data(), size);
  if (length >= bufferBytes) return false;  // a full buffer leaves no room for the terminator
  text = CString(buffer.data(), static_cast<int>(length));
  return true;
}

CString ReadRegistryString(HKEY root, const char* subkey, const char* valueName) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, subkey, 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS) return CString();
  CString text;
  ReadRegistryText(key.Get(), valueName, kValueBufferBytes, text);
  return text;
}

bool WriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text) {
  UniqueRegKey key;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.Receive(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
  return RegSetValueExA(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}
