// Linked into a build of setup.exe whose uninstaller stops between the making
// of its temporary copy and its start, as an attacker's opportunistic lock on
// the file would hold it: it writes the copy's path into the file that
// TSL_TEST_COPY_RECORD names, sets the event "TslTest.CopyMade" and waits
// (30 s at most) for "TslTest.CopyTried", while the test tries what an
// attacker would.
#include <windows.h>

#include <cstring>

#include "framework/Handles.h"
#include "uninstall/RemovalCopy.h"

namespace {

void PauseBeforeStart(const char* copyPath) {
  char record[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("TSL_TEST_COPY_RECORD", record, sizeof record);
  if (length == 0 || length >= sizeof record) return;
  {
    const UniqueFile file(CreateFileA(record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file) WriteFile(file.Get(), copyPath, static_cast<DWORD>(std::strlen(copyPath)), &written, nullptr);
  }
  const UniqueHandle made(OpenEventA(EVENT_MODIFY_STATE, FALSE, "TslTest.CopyMade"));
  const UniqueHandle tried(OpenEventA(SYNCHRONIZE, FALSE, "TslTest.CopyTried"));
  if (!made || !tried) return;
  SetEvent(made.Get());
  WaitForSingleObject(tried.Get(), 30000);
}

// Set during static initialisation, before the program runs.
const bool g_bHookSet = (SetRemovalCopyHook(PauseBeforeStart), true);

}  // namespace
