// Linked into a build of setup.exe that finds the list mutexes made under
// another user's security, as an administrator's setup does while the
// signed-in user's application runs: CreateMutexA answers
// ERROR_ACCESS_DENIED. Wine grants every process every right, so the
// answer could never come from Windows here; OpenMutexA stays real.
#include <windows.h>

#include "app/InstanceManager.h"

namespace {

HANDLE WINAPI DeniedCreateMutex(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) {
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

// After the library search is narrowed (101), before the instance list is
// joined during the static initialisation of default priority.
__attribute__((constructor(102))) void AnswerAccessDenied() { SetCreateMutexCall(DeniedCreateMutex); }

}  // namespace
