// Runs inside a program that a test watches, through a hook that the test
// sets on one of the program's threads. The first time the hook is called
// there, it asks whether the thread is already in a single-threaded COM
// apartment that the program entered itself: CoInitializeEx then answers
// S_FALSE. (Windows, and Wine after it, may put a thread with windows into
// an apartment of their own accord, but hide it: CoInitializeEx answers
// S_OK there.) The answer goes, as eight hexadecimal digits, into the file
// that TSL_APARTMENT_PROBE names; the probe takes back what it initialised.
#include <windows.h>

#include <objbase.h>

namespace {

LONG g_nAsked = 0;

void WriteAnswer() {
  char resultPath[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("TSL_APARTMENT_PROBE", resultPath, sizeof resultPath);
  if (length == 0 || length >= sizeof resultPath) return;
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  char answer[16] = "";
  wsprintfA(answer, "%08lx", static_cast<unsigned long>(hr));
  HANDLE file = CreateFileA(resultPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, answer, lstrlenA(answer), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeApartment(int code, WPARAM wParam, LPARAM lParam) {
  if (InterlockedExchange(&g_nAsked, 1) == 0) WriteAnswer();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
