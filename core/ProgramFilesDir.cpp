#include "core/ProgramFilesDir.h"

CString ChooseProgramFilesDir(const CString& registered, const CString& windowsDir) {
  CString dir = registered;
  if (dir.IsEmpty()) {
    const int firstBackslash = windowsDir.Find('\\');
    dir = (firstBackslash >= 0 ? windowsDir.Left(firstBackslash + 1) : windowsDir + "\\") + "Program Files";
  }
  if (dir.EndsWith('\\')) dir = dir.Left(dir.GetLength() - 1);
  return dir;
}

CString ChooseUserProgramsDir(const CString& knownFolder, const CString& localAppData) {
  CString dir = knownFolder;
  if (dir.IsEmpty() && !localAppData.IsEmpty())
    dir = (localAppData.EndsWith('\\') ? localAppData : localAppData + "\\") + "Programs";
  if (dir.EndsWith('\\')) dir = dir.Left(dir.GetLength() - 1);
  return dir;
}
