/*
 * True only for an all-users install whose canonical local path lies outside each listed Program
 * Files folder, compared without regard to case.
 */
#include "install/FolderRightsRule.h"

#include "uninstall/OwnedPaths.h"

namespace {

bool IsAtOrBelow(const CString& path, CString folder) {
  while (folder.GetLength() > 3 && folder.EndsWith('\\')) folder = folder.Left(folder.GetLength() - 1);
  if (!IsCanonicalLocalPath(folder)) return false;
  const int length = folder.GetLength();
  if (path.GetLength() < length || path.Left(length).CompareNoCase(folder) != 0) return false;
  // The match must end at a separator: C:\Program Files2 begins with the 16 characters of
  // C:\Program Files but is not below it.
  return path.GetLength() == length || path.GetAt(length) == '\\';
}

}  // namespace

bool NeedsProgramFilesRights(bool allUsers, const char* installDir, const std::vector<CString>& programFilesDirs) {
  if (!allUsers || !IsCanonicalLocalPath(installDir)) return false;
  const CString path(installDir);
  for (const CString& programFiles : programFilesDirs)
    if (IsAtOrBelow(path, programFiles)) return false;
  return true;
}
