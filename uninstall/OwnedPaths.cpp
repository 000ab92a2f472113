#include "uninstall/OwnedPaths.h"

#include "uninstall/ForeignFolderRules.h"

namespace {

// The name after the last backslash.
CString LastComponent(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

bool NamesProduct(const CString& name, const char* productName) {
  CString lowerName(name), lowerProduct(productName != nullptr ? productName : "");
  lowerName.MakeLower();
  lowerProduct.MakeLower();
  return !lowerProduct.IsEmpty() && lowerName.Find(lowerProduct) >= 0;
}

bool HasLinkExtension(const CString& name) {
  return name.GetLength() > 4 && name.Right(4).CompareNoCase(".lnk") == 0;
}

// Components of `path` below `folder` (which holds it).
int DepthBelow(const CString& folder, const CString& path) {
  int depth = 0;
  for (int pos = path.Find('\\', folder.GetLength()); pos >= 0; pos = path.Find('\\', pos + 1)) ++depth;
  return depth;
}

// A backslash that is a character of its own at `at`, not a trail byte.
bool IsSeparatorAt(const CString& path, int at) {
  int pos = path.Find('\\');
  while (pos >= 0 && pos < at) pos = path.Find('\\', pos + 1);
  return pos == at;
}

bool Holds(const CString& folder, const CString& path) {
  const int length = folder.GetLength();
  if (length < 3 || path.GetLength() <= length + 1 || !IsSeparatorAt(path, length)) return false;
  // A drive's root is no owned folder: it would make the whole drive owned.
  if (length == 3 || folder.EndsWith('\\')) return false;
  return path.Left(length).CompareNoCase(folder) == 0;
}

}  // namespace

bool IsCanonicalLocalPath(const char* path) {
  if (!IsPlainDrivePath(path)) return false;
  const CString text(path);
  if (text.Find('/') >= 0 || text.GetLength() <= 3) return false;
  // Each component from the root's backslash on: not empty, not "." or "..".
  for (int start = 3;;) {
    const int end = text.Find('\\', start);
    const int length = (end < 0 ? text.GetLength() : end) - start;
    const bool dots = (length == 1 || length == 2) && text.GetAt(start) == '.' && text.GetAt(start + length - 1) == '.';
    if (length == 0 || dots) return false;
    if (end < 0) return true;
    start = end + 1;
  }
}

int FindHoldingFolder(const std::vector<OwnedFolder>& folders, const char* path) {
  if (!IsCanonicalLocalPath(path)) return -1;
  const CString text(path);
  for (size_t i = 0; i < folders.size(); ++i)
    if (IsCanonicalLocalPath(folders[i].m_strPath) && Holds(folders[i].m_strPath, text)) return static_cast<int>(i);
  return -1;
}

int AcceptLinkRecord(const std::vector<OwnedFolder>& folders, const char* productName, const char* path) {
  const int index = FindHoldingFolder(folders, path);
  if (index < 0) return -1;
  const CString text(path);
  const CString name = LastComponent(text);
  if (!HasLinkExtension(name)) return -1;
  const OwnedFolder& folder = folders[static_cast<size_t>(index)];
  const int depth = DepthBelow(folder.m_strPath, text);
  switch (folder.m_kind) {
    case OwnedKind::kInstallFolder:
      return index;
    case OwnedKind::kDesktop:
    case OwnedKind::kStartup:
      return depth == 1 && NamesProduct(name, productName) ? index : -1;
    case OwnedKind::kPrograms:
      return depth >= 2 && NamesProduct(name, productName) ? index : -1;
  }
  return -1;
}

int AcceptMadeDirRecord(const std::vector<OwnedFolder>& folders, const char* path, CString& folder) {
  CString text(path != nullptr ? path : "");
  // The install run writes the group folder without one; an edited log may
  // add it, and the folder is the same.
  if (text.GetLength() > 4 && text.EndsWith('\\')) text = text.Left(text.GetLength() - 1);
  const int index = FindHoldingFolder(folders, text);
  if (index >= 0) folder = text;
  return index;
}

CString GetParentBelow(const CString& folder, const CString& limit) {
  const int last = folder.ReverseFind('\\');
  if (last < 0) return CString();
  const CString parent = folder.Left(last);
  return Holds(limit, parent) ? parent : CString();
}
