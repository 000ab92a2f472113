#include "core/SystemPaths.h"

#include <windows.h>

#include "core/OwnPath.h"
#include "core/ProgramFilesDir.h"
#include "core/Registry.h"

CString GetModuleDir() {
  CString full;
  if (!GetOwnProgramPath(full)) return CString();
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
