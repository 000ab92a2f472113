#include "tests/e2e/FileVersion.h"

#include <windows.h>

#include <vector>

CString FixedFileVersion::Format() const {
  CString text;
  if (m_bPresent) text.Format("%u.%u.%u.%u", m_nParts[0], m_nParts[1], m_nParts[2], m_nParts[3]);
  return text;
}

FixedFileVersion ReadFixedFileVersion(const CString& path) {
  FixedFileVersion version;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return version;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) return version;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed)
    return version;
  version.m_bPresent = true;
  version.m_nParts[0] = HIWORD(fixed->dwFileVersionMS);
  version.m_nParts[1] = LOWORD(fixed->dwFileVersionMS);
  version.m_nParts[2] = HIWORD(fixed->dwFileVersionLS);
  version.m_nParts[3] = LOWORD(fixed->dwFileVersionLS);
  return version;
}
