#pragma once
// A narrow test path as the wide file calls take it: converted from the ANSI
// code page, as the narrow calls would, and in its "\\?\" form when it is
// too long for the plain one (CreateDirectoryW stops at 248 characters).
#include <windows.h>

#include <string>

inline std::wstring WidePathOf(const std::string& path) {
  std::wstring wide;
  const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (length > 0) {
    wide.resize(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], length);
  }
  const bool isDrivePath = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
  if (isDrivePath && wide.size() >= MAX_PATH - 12) wide.insert(0, L"\\\\?\\");
  return wide;
}
