#include "core/InsideFolder.h"

#include <windows.h>

#include "core/FullPath.h"
#include "core/InstallLog.h"
#include "core/PathHelpers.h"
#include "framework/String.h"

namespace {

AttributesQuery g_pfnAttributesQuery = nullptr;

bool IsReparsePoint(const CString& path) {
  const DWORD attributes = g_pfnAttributesQuery != nullptr ? g_pfnAttributesQuery(path) : GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Each folder between the base and the last component; the last one itself
// is what the record acts on, and a link there is removed, not followed.
bool PassesThroughLink(const CString& target, int baseLength) {
  for (int pos = target.Find('\\', baseLength); pos > 0; pos = target.Find('\\', pos + 1))
    if (IsReparsePoint(target.Left(pos))) return true;
  return false;
}

}  // namespace

void SetAttributesQuery(AttributesQuery query) { g_pfnAttributesQuery = query; }

bool ResolvesInsideFolder(const char* folder, const char* name) {
  if (!IsNameInsideFolder(name)) return false;
  CString base, target;
  if (!GetFullPath(folder, base) || !GetFullPath(JoinPath(folder, name), target)) return false;
  if (!base.EndsWith('\\')) base += '\\';
  return StartsWithNoCase(target, base) && !PassesThroughLink(target, base.GetLength());
}
