#include "uninstall/ForeignFolderRules.h"

namespace {

bool IsDriveLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

}  // namespace

bool IsPlainDrivePath(const char* path) {
  if (path == nullptr) return false;
  const CString text(path);
  if (text.GetLength() < 3 || !IsDriveLetter(text.GetAt(0)) || text.GetAt(1) != ':' || text.GetAt(2) != '\\')
    return false;
  return text.Find(':', 2) < 0;
}

std::vector<CString> ListFoldersDownTo(const CString& top, const CString& bottom) {
  std::vector<CString> folders;
  const int topLength = top.GetLength();
  if (topLength == 0 || bottom.Left(topLength) != top) return folders;
  if (bottom.GetLength() > topLength && bottom.GetAt(topLength) != '\\') return folders;
  folders.push_back(top);
  for (int pos = bottom.Find('\\', topLength + 1); pos > 0; pos = bottom.Find('\\', pos + 1))
    folders.push_back(bottom.Left(pos));
  if (bottom.GetLength() > topLength + 1 && !bottom.EndsWith('\\')) folders.push_back(bottom);
  return folders;
}
