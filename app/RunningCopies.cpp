#include "app/RunningCopies.h"

#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/InstanceIdentity.h"
#include "app/InstanceManager.h"
#include "core/FileVersion.h"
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

// Windows XP names an image by its device ("\Device\HarddiskVolume2\...");
// the version record is read through the drive that stands for the device.
CString DevicePathToDrivePath(const CString& devicePath) {
  char drives[512] = "";
  const DWORD length = GetLogicalDriveStringsA(sizeof drives - 1, drives);
  if (length == 0 || length >= sizeof drives) return CString();
  for (const char* root = drives; *root != '\0'; root += std::strlen(root) + 1) {
    const CString drive(root, 2);  // "C:" of "C:\"
    char device[MAX_PATH] = "";
    if (QueryDosDeviceA(drive, device, sizeof device) == 0) continue;
    const CString path = DevicePathOnDrive(devicePath, drive, device);
    if (!path.IsEmpty()) return path;
  }
  return CString();
}

// The path of the process's image; empty when Windows does not give it whole.
CString GetProcessImagePath(HANDLE process) {
  char path[MAX_PATH] = "";
  DWORD size = sizeof path;
  HMODULE kernel = GetModuleHandleA("kernel32");
  // Vista and later; the lookup's generic FARPROC becomes the entry's real type.
  auto query = reinterpret_cast<QueryFullProcessImageNameFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "QueryFullProcessImageNameA")));
  if (query != nullptr) return query(process, 0, path, &size) ? CString(path) : CString();
  const CSystemLibrary psapi("psapi.dll");
  const auto imageFileName = psapi.GetEntry<GetProcessImageFileNameFn>("GetProcessImageFileNameA");
  if (imageFileName == nullptr) return CString();
  const DWORD length = imageFileName(process, path, sizeof path);
  if (length == 0 || length >= sizeof path) return CString();
  return DevicePathToDrivePath(path);
}

UniqueHandle OpenForTermination(DWORD nProcessId) {
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE | kProcessQueryLimitedInformation, FALSE, nProcessId));
  if (!process) process.Reset(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, nProcessId));
  return process;
}

// A listed process was running when the list was read, so it started
// before; a process that started later only inherited a freed id. Its image
// must carry the version record of the application or of this program.
bool IsRunningInstance(HANDLE process, const FILETIME& listReadAt) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return false;
  if (CompareFileTime(&created, &listReadAt) > 0) return false;
  DWORD status = 0;
  if (!GetExitCodeProcess(process, &status) || status != STILL_ACTIVE) return false;
  const CString image = GetProcessImagePath(process);
  return !image.IsEmpty() && IsInstanceVersion(ReadFileVersionNames(image));
}

// The other listed processes that are running instances, each once, in
// list order. False when the list is unavailable.
bool FindRunningCopies(COXInstanceManager& list, std::vector<std::pair<DWORD, UniqueHandle>>& copies) {
  std::vector<DWORD> ids;
  if (!list.GetInstanceIds(ids)) return false;
  FILETIME listReadAt;
  GetSystemTimeAsFileTime(&listReadAt);
  const DWORD self = GetCurrentProcessId();
  for (DWORD id : ids) {
    if (id == self) continue;
    bool seen = false;
    for (const auto& copy : copies) seen = seen || copy.first == id;
    if (seen) continue;
    UniqueHandle process = OpenForTermination(id);
    if (process && IsRunningInstance(process.Get(), listReadAt)) copies.emplace_back(id, std::move(process));
  }
  return true;
}

void EndRunningCopy(DWORD nProcessId, HANDLE process) {
  HWND wnd = FindMainWindow(nProcessId);
  if (wnd != nullptr) PostMessageA(wnd, WM_CLOSE, kCloseRequest, 0);
  Sleep(kCloseGraceMs);
  CString subject;
  subject.Format("running copy %lu", nProcessId);
  if (TerminateProcess(process, 0))
    LogFormat("Running copy %lu: %s, then ended", nProcessId, wnd != nullptr ? "asked to close" : "no main window");
  else
    ReportFailure("end", subject, GetLastError());
}

}  // namespace

RunningCopiesOutcome CloseRunningCopies(COXInstanceManager& list, bool setupMode, int argc,
                                        const char* const* argv) {
  // Only entries of running instances count: a stale entry's id may belong
  // to any program now, and must neither be asked about nor ended.
  std::vector<std::pair<DWORD, UniqueHandle>> copies;
  if (!FindRunningCopies(list, copies)) {
    LogLine("Running copies: the list cannot be read");
    return RunningCopiesOutcome::kGoOn;
  }
  const int others = static_cast<int>(copies.size());
  LogFormat("Running copies found: %d", others);
  if (others == 0) return RunningCopiesOutcome::kGoOn;
  // An administrator's "-noclose": a user's unsaved work outweighs this run,
  // which stops untouched, to be tried again later.
  if (setupMode && HasNoCloseOption(argc, argv)) return RunningCopiesOutcome::kLeftRunning;
  if (setupMode && !HasNoQuestionOption(argc, argv) && !AskToCloseRunningCopies(others, HasQuietOption(argc, argv)))
    return RunningCopiesOutcome::kDeclined;

  // The user may take a while to answer: what runs now is looked at again,
  // copies started meanwhile included.
  copies.clear();
  if (!FindRunningCopies(list, copies)) return RunningCopiesOutcome::kGoOn;
  for (auto& copy : copies) EndRunningCopy(copy.first, copy.second.Get());
  return RunningCopiesOutcome::kGoOn;
}
