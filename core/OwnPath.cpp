#include "core/OwnPath.h"

#include <windows.h>

bool GetOwnProgramPath(CString& path) {
  path.Empty();
  char buffer[MAX_PATH] = "";
  // A path that fills the buffer was cut; older Windows does not even end it.
  const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  path = CString(buffer, static_cast<int>(length));
  return true;
}
