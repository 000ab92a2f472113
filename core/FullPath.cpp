#include "core/FullPath.h"

#include <windows.h>

bool GetFullPath(const char* path, CString& fullPath) {
  char buffer[MAX_PATH];
  const DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return false;
  fullPath = CString(buffer, static_cast<int>(length));
  return true;
}

bool StartsWithNoCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text, prefix.GetLength(), prefix, prefix.GetLength()) ==
             CSTR_EQUAL;
}
