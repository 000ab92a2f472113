#include "uninstall/RemovalStageArguments.h"

#include "core/ProductNames.h"
#include "uninstall/OwnedPaths.h"
#include "uninstall/RemovalPaths.h"

#include <cstring>

CString QuoteIfBlank(const char* path) {
  const CString text(path != nullptr ? path : "");
  if (text.Find(' ') < 0 && text.Find('\t') < 0) return text;
  CString quoted;
  quoted.Format("\"%s\"", text.GetString());
  return quoted;
}

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

bool IsAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// "X:\..." or "\\server\...", with either separator.
bool IsFullyQualified(const CString& path) {
  if (path.GetLength() >= 3 && IsAsciiLetter(path.GetAt(0)) && path.GetAt(1) == ':' && IsSeparator(path.GetAt(2)))
    return true;
  return path.GetLength() >= 2 && IsSeparator(path.GetAt(0)) && IsSeparator(path.GetAt(1));
}

}  // namespace

bool GetUninstallerFolder(const char* uninstallerPath, CString& installDir) {
  if (uninstallerPath == nullptr) return false;
  const CString path(uninstallerPath);
  if (path.GetLength() >= kPathBufferSize || !IsFullyQualified(path)) return false;
  const int backslash = path.ReverseFind('\\');
  const int slash = path.ReverseFind('/');
  const int last = backslash > slash ? backslash : slash;
  if (last < 0) return false;
  installDir = path.Left(last + 1);
  return true;
}

bool IsUninstallerPathForm(const char* uninstallerPath) {
  if (!IsCanonicalLocalPath(uninstallerPath)) return false;
  const CString path(uninstallerPath);
  if (path.GetLength() >= kPathBufferSize) return false;
  const CString name = path.Mid(path.ReverseFind('\\') + 1);
  // Its folder is no drive's root: the removal would take the drive.
  return name.CompareNoCase(kUninstallerName) == 0 && path.ReverseFind('\\') > 2;
}

unsigned long long FindReportPipeOption(int argc, const char* const* argv) {
  for (int i = 3; i + 1 < argc; ++i) {
    if (CString(argv[i]) != "-report") continue;
    const char* digits = argv[i + 1];
    if (*digits == '\0' || std::strlen(digits) > 18) return 0;
    unsigned long long value = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
      if (*p < '0' || *p > '9') return 0;
      value = value * 10 + static_cast<unsigned long long>(*p - '0');
    }
    return value;
  }
  return 0;
}
