#include "core/FileVersion.h"

#include <windows.h>

#include <vector>

#include "framework/SystemLibrary.h"

namespace {
using GetFileVersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
}  // namespace

CVersion ReadFileVersion(const char* path) {
  CVersion version;

  // Not a known library of Windows: taken from the system folder only.
  const CSystemLibrary library("version.dll");
  const auto getInfoSize = library.GetEntry<GetFileVersionInfoSizeFn>("GetFileVersionInfoSizeA");
  const auto getInfo = library.GetEntry<GetFileVersionInfoFn>("GetFileVersionInfoA");
  const auto queryValue = library.GetEntry<VerQueryValueFn>("VerQueryValueA");
  if (getInfoSize == nullptr || getInfo == nullptr || queryValue == nullptr) return version;

  DWORD ignored = 0;
  const DWORD size = getInfoSize(path, &ignored);
  if (size == 0) return version;
  std::vector<char> block(size);
  if (!getInfo(path, 0, size, block.data())) return version;

  void* value = nullptr;
  UINT valueLength = 0;
  if (!queryValue(block.data(), "\\", &value, &valueLength) || value == nullptr ||
      valueLength < sizeof(VS_FIXEDFILEINFO))
    return version;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  version.m_nMajor = HIWORD(info->dwFileVersionMS);
  version.m_nMinor = LOWORD(info->dwFileVersionMS);
  version.m_nBuild = HIWORD(info->dwFileVersionLS);
  version.m_nRevision = LOWORD(info->dwFileVersionLS);
  return version;
}
