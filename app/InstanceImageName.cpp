#include "app/InstanceImageName.h"

namespace {

CString LowerFileNameOf(const CString& path) {
  CString name = path.Mid(path.ReverseFind('\\') + 1);
  name.MakeLower();
  return name;
}

// The temporary uninstaller copy: a temporary file name with the "uni" prefix.
bool IsTemporaryCopyName(const CString& lowerName) {
  return lowerName.Left(3) == "uni" && lowerName.GetLength() > 7 && lowerName.Right(4) == ".tmp";
}

}  // namespace

bool IsInstanceImageName(const CString& imagePath, const CString& ownImagePath) {
  const CString name = LowerFileNameOf(imagePath);
  if (name.IsEmpty()) return false;
  if (name == "tslycap6.exe" || name == "tsluninst.exe" || IsTemporaryCopyName(name)) return true;
  if (name == LowerFileNameOf(ownImagePath)) return true;
  // Setup runs under any path with "setup.exe" in it.
  CString lowerPath(imagePath);
  lowerPath.MakeLower();
  return lowerPath.Find("setup.exe") >= 0;
}
