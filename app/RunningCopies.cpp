#include "app/RunningCopies.h"

#include <windows.h>

#include <vector>

#include "app/CommandLine.h"
#include "app/InstanceImageName.h"
#include "app/InstanceManager.h"
#include "core/LoggedBox.h"
#include "core/OwnPath.h"
#include "core/SetupLog.h"
#include "framework/Handles.h"
#include "framework/ResourceString.h"
#include "framework/SystemLibrary.h"
#include "res/resource.h"

namespace {

// The application reads this wParam as a request to close without asking.
constexpr WPARAM kCloseRequest = 1001;
constexpr DWORD kCloseGraceMs = 10;

// Not in the old headers this program builds against; Windows XP refuses it.
constexpr DWORD kProcessQueryLimitedInformation = 0x1000;

// A quiet run has nobody to ask: the answer is "close them".
bool AskToCloseRunningCopies(int nOthers, bool quiet) {
  const CString title = LoadStringInto(IDS_TITLE, 128);
  CString question;
  if (nOthers == 1)
    question = AfxLoadString(IDS_ONE_INSTANCE);
  else
    question.Format(AfxLoadString(IDS_N_INSTANCES), nOthers);
  if (ShowLoggedBox(question, title, MB_YESNO | MB_ICONEXCLAMATION, quiet, IDYES) == IDYES) return true;
  ShowLoggedBox(AfxLoadString(IDS_SETUP_ABORTED), title, MB_OK | MB_ICONINFORMATION, quiet, IDOK);
  return false;
}

using QueryFullProcessImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, PDWORD);
using GetProcessImageFileNameFn = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD);

CString GetProcessImagePath(HANDLE process) {
  char path[MAX_PATH] = "";
  DWORD size = sizeof path;
  HMODULE kernel = GetModuleHandleA("kernel32");
  // Vista and later; the lookup's generic FARPROC becomes the entry's real type.
  auto query = reinterpret_cast<QueryFullProcessImageNameFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "QueryFullProcessImageNameA")));
  if (query != nullptr && query(process, 0, path, &size)) return path;
  // Windows XP: the image as a device path, which keeps the file name.
  const CSystemLibrary psapi("psapi.dll");
  const auto imageFileName = psapi.GetEntry<GetProcessImageFileNameFn>("GetProcessImageFileNameA");
  if (imageFileName == nullptr || imageFileName(process, path, sizeof path) == 0) return CString();
  return path;
}

CString GetOwnImagePath() {
  CString path;
  GetOwnProgramPath(path);
  return path;
}

UniqueHandle OpenForTermination(DWORD nProcessId) {
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | kProcessQueryLimitedInformation, FALSE, nProcessId));
  if (!process) process.Reset(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, nProcessId));
  return process;
}

// A listed process was running when the list was read, so it started
// before; a process that started later only inherited a freed id. Its image
// must be the application's or this program's.
bool IsRunningInstance(HANDLE process, const FILETIME& listReadAt) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return false;
  if (CompareFileTime(&created, &listReadAt) > 0) return false;
  return IsInstanceImageName(GetProcessImagePath(process), GetOwnImagePath());
}

void EndRunningCopy(DWORD nProcessId, const FILETIME& listReadAt) {
  UniqueHandle process = OpenForTermination(nProcessId);
  if (!process) {
    LogFormat("Running copy %lu: cannot be opened (error %lu), left alone", nProcessId, GetLastError());
    return;
  }
  if (!IsRunningInstance(process.Get(), listReadAt)) {
    LogFormat("Listed process %lu is no running copy of Tessaly or of setup, left alone", nProcessId);
    return;
  }
  HWND wnd = FindMainWindow(nProcessId);
  if (wnd != nullptr) PostMessageA(wnd, WM_CLOSE, kCloseRequest, 0);
  Sleep(kCloseGraceMs);
  CString subject;
  subject.Format("running copy %lu", nProcessId);
  if (TerminateProcess(process.Get(), 0))
    LogFormat("Running copy %lu: %s, then ended", nProcessId, wnd != nullptr ? "asked to close" : "no main window");
  else
    ReportFailure("end", subject, GetLastError());
}

}  // namespace

bool CloseRunningCopies(COXInstanceManager& list, bool setupMode, int argc, const char* const* argv) {
  // The list holds this process too.
  const int others = static_cast<int>(list.GetInstanceCount()) - 1;
  LogFormat("Running copies found: %d", others > 0 ? others : 0);
  if (others <= 0) return true;

  if (setupMode && !HasNoQuestionOption(argc, argv) && !AskToCloseRunningCopies(others, HasQuietOption(argc, argv)))
    return false;

  std::vector<DWORD> ids;
  if (!list.GetInstanceIds(ids)) return true;
  FILETIME listReadAt;
  GetSystemTimeAsFileTime(&listReadAt);

  const DWORD self = GetCurrentProcessId();
  for (DWORD id : ids)
    if (id != self) EndRunningCopy(id, listReadAt);
  return true;
}
