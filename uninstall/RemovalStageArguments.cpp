#include "uninstall/RemovalStageArguments.h"

#include "uninstall/RemovalPaths.h"

CString QuoteIfBlank(const char* path) {
  const CString text(path != nullptr ? path : "");
  if (text.Find(' ') < 0 && text.Find('\t') < 0) return text;
  CString quoted;
  quoted.Format("\"%s\"", text.GetString());
  return quoted;
}

bool GetUninstallerFolder(const char* uninstallerPath, CString& installDir) {
  if (uninstallerPath == nullptr) return false;
  const CString path(uninstallerPath);
  if (path.GetLength() >= kPathBufferSize) return false;
  const int backslash = path.ReverseFind('\\');
  const int slash = path.ReverseFind('/');
  const int last = backslash > slash ? backslash : slash;
  if (last < 0) return false;
  installDir = path.Left(last + 1);
  return true;
}
