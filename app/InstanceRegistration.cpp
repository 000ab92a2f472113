// The program's own entry in the list of running instances, made during
// static initialisation. Only setup.exe compiles this file: test programs
// that link the library never join the list by merely starting.
#include <windows.h>

#include "app/CommandLine.h"
#include "app/InstanceManager.h"
#include "app/RunningCopies.h"
#include "core/ExitStatus.h"
#include "core/ProductNames.h"
#include "framework/WinApp.h"
#include "res/resource.h"

namespace {

COXInstanceManager g_instanceManager(kInstanceListName);

// Without the list's mutexes the program could neither see the running
// copies nor keep them from seeing a half-changed list: asked by someone
// at the screen, it stops before anything is touched. The string table may
// not be reachable yet, so the text is the program's own; the title is
// string 2 when it loads. The status is the installers' "failed", which
// deployment tools know. A silent run has nobody to tell, and may run as
// SYSTEM in session 0, where nobody could answer a box: any process of the
// session can make the names first, and must not stall or stop every
// deployment. It goes on without the list, which then finds no running
// copy, and its log says so.
bool EnsureListMutexes() {
  if (g_instanceManager.HasMutexes()) return true;
  if (ScanSilentFlag(AfxArgc(), AfxArgv())) return false;
  char title[128] = "Tessaly Setup";
  LoadStringA(GetModuleHandleA(nullptr), IDS_TITLE, title, sizeof title);
  MessageBoxA(nullptr,
              "Tessaly Setup cannot start: the list of running Tessaly programs cannot be locked.\n\n"
              "Nothing has been changed. Please restart Windows and run this program again.",
              title, MB_OK | MB_ICONSTOP);
  ExitProcess(kExitInstallFailed);
}

const bool g_bListMutexesChecked = EnsureListMutexes();

}  // namespace

RunningCopiesOutcome CloseRunningCopies(bool setupMode) {
  return CloseRunningCopies(g_instanceManager, setupMode, AfxArgc(), AfxArgv());
}

void LeaveInstanceList() { g_instanceManager.RemoveInstance(GetCurrentProcessId()); }

void RejoinInstanceList() { g_instanceManager.AddInstance(GetCurrentProcessId()); }
