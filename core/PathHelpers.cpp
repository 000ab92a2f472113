#include "core/PathHelpers.h"

namespace {
const char kPathTrimSet[] = " \t\r\n\\";
}  // namespace

CString GetParentDir(const char* path) {
  if (path == nullptr) return CString();
  CString parent(path);
  if (parent.EndsWith('\\')) parent = parent.Left(parent.GetLength() - 1);
  const int lastBackslash = parent.ReverseFind('\\');
  if (lastBackslash < 1) return CString();
  return parent.Left(lastBackslash);
}

CString JoinPath(const CString& folder, const char* name) {
  return folder.EndsWith('\\') ? folder + name : folder + "\\" + name;
}

void NormalizePath(CString& path) {
  path.Replace('/', '\\');
  path.TrimLeft(kPathTrimSet);
  path.TrimRight(kPathTrimSet);
}
