#include "tests/e2e/FileBytes.h"

#include <windows.h>

#include <vector>

#include "framework/Handles.h"

bool WriteFileBytes(const CString& path, const std::string& bytes) {
  UniqueFile file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return bytes.empty() ||
         (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
          written == bytes.size());
}

bool WriteLargeFile(const CString& path, unsigned long long size) {
  UniqueFile file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const std::vector<char> piece(4 << 20, 'T');
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size < piece.size() ? size : piece.size());
    DWORD written = 0;
    if (!WriteFile(file.Get(), piece.data(), chunk, &written, nullptr) || written != chunk) return false;
    size -= chunk;
  }
  return true;
}

std::string ReadFileBytes(const CString& path) {
  UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  if (!file) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

bool PathExists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
