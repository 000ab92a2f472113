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

namespace {

LONG WriteRegistryBytes(HKEY root, const char* subkey, const char* valueName, DWORD type, const BYTE* data,
                        DWORD bytes) {
  UniqueRegKey key;
  const LONG created =
      RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.Receive(), nullptr);
  if (created != ERROR_SUCCESS) return created;
  return RegSetValueExA(key.Get(), valueName, 0, type, data, bytes);
}

}  // namespace

LONG WriteRegistryText(HKEY root, const char* subkey, const char* valueName, const char* text) {
  const DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
  return WriteRegistryBytes(root, subkey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

LONG WriteRegistryNumber(HKEY root, const char* subkey, const char* valueName, DWORD number) {
  return WriteRegistryBytes(root, subkey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

bool WriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text) {
  return WriteRegistryText(root, subkey, valueName, text) == ERROR_SUCCESS;
}
