#include "app/FileVersion.h"

#include <windows.h>

#include <vector>

#include "app/SetupSettings.h"
#include "framework/SystemLibrary.h"

namespace {
using GetFileVersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
}  // namespace

void ReadFileVersion(const char* path) {
  SetupSettings.m_nVerMajor = 0;
  SetupSettings.m_nVerMinor = 0;
  SetupSettings.m_nVerBuild = 0;
  SetupSettings.m_nVerRevision = 0;

  // Not a known library of Windows: taken from the system folder only.
  const CSystemLibrary library("version.dll");
  const auto getInfoSize = library.GetEntry<GetFileVersionInfoSizeFn>("GetFileVersionInfoSizeA");
  const auto getInfo = library.GetEntry<GetFileVersionInfoFn>("GetFileVersionInfoA");
  const auto queryValue = library.GetEntry<VerQueryValueFn>("VerQueryValueA");
  if (getInfoSize == nullptr || getInfo == nullptr || queryValue == nullptr) return;

  DWORD ignored = 0;
  const DWORD size = getInfoSize(path, &ignored);
  if (size == 0) return;
  std::vector<char> block(size);
  if (!getInfo(path, 0, size, block.data())) return;

  void* value = nullptr;
  UINT valueLength = 0;
  if (!queryValue(block.data(), "\\", &value, &valueLength) || value == nullptr ||
      valueLength < sizeof(VS_FIXEDFILEINFO))
    return;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  SetupSettings.m_nVerMajor = HIWORD(info->dwFileVersionMS);
  SetupSettings.m_nVerMinor = LOWORD(info->dwFileVersionMS);
  SetupSettings.m_nVerBuild = HIWORD(info->dwFileVersionLS);
  SetupSettings.m_nVerRevision = LOWORD(info->dwFileVersionLS);
}
