#include "app/FileVersion.h"

#include <windows.h>

#include <vector>

#include "app/SetupSettings.h"

void ReadFileVersion(const char* path) {
  SetupSettings.m_nVerMajor = 0;
  SetupSettings.m_nVerMinor = 0;
  SetupSettings.m_nVerBuild = 0;
  SetupSettings.m_nVerRevision = 0;

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path, 0, size, block.data())) return;

  void* value = nullptr;
  UINT valueLength = 0;
  if (!VerQueryValueA(block.data(), "\\", &value, &valueLength) || value == nullptr ||
      valueLength < sizeof(VS_FIXEDFILEINFO))
    return;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  SetupSettings.m_nVerMajor = HIWORD(info->dwFileVersionMS);
  SetupSettings.m_nVerMinor = LOWORD(info->dwFileVersionMS);
  SetupSettings.m_nVerBuild = HIWORD(info->dwFileVersionLS);
  SetupSettings.m_nVerRevision = LOWORD(info->dwFileVersionLS);
}
