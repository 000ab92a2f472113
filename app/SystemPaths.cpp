#include "app/SystemPaths.h"

#include <windows.h>

#include "app/ProgramFilesDir.h"
#include "install/Registry.h"

CString GetModuleDir() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  path[MAX_PATH - 1] = '\0';  // older Windows leaves a cut path unterminated
  const CString full(path);
  const int lastBackslash = full.ReverseFind('\\');
  return lastBackslash >= 0 ? full.Left(lastBackslash) : CString();
}

CString GetProgramFilesDir() {
  const CString registered =
      ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  char windowsDir[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  if (length >= sizeof windowsDir) windowsDir[0] = '\0';  // too long: the call filled nothing
  return ChooseProgramFilesDir(registered, windowsDir);
}
