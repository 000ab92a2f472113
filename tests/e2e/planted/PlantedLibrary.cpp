// A library that someone could leave beside a downloaded setup.exe under
// the name of a library that setup.exe uses. It appends a line to the file
// that TSL_PLANTED_MARKER names when it is loaded ("loaded") and when one
// of its functions is called ("called"), each line naming the library and
// the program. Its exports stand in for the functions that a program may
// import under those names, so that loading never fails on them.
#include <windows.h>

namespace {

HMODULE g_self = nullptr;

void AppendText(HANDLE file, const char* text) {
  DWORD written = 0;
  WriteFile(file, text, lstrlenA(text), &written, nullptr);
}

void WriteMarker(const char* event) {
  char markerPath[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("TSL_PLANTED_MARKER", markerPath, sizeof markerPath);
  if (length == 0 || length >= sizeof markerPath) return;
  char libraryPath[MAX_PATH] = "";
  char programPath[MAX_PATH] = "";
  GetModuleFileNameA(g_self, libraryPath, sizeof libraryPath);
  GetModuleFileNameA(nullptr, programPath, sizeof programPath);
  HANDLE file = CreateFileA(markerPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  AppendText(file, libraryPath);
  AppendText(file, " ");
  AppendText(file, event);
  AppendText(file, " in ");
  AppendText(file, programPath);
  AppendText(file, "\r\n");
  CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_self = instance;
    WriteMarker("loaded");
  }
  return TRUE;
}

// Stand-ins: version.dll's and psapi.dll's functions, all failing.
extern "C" DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR, LPDWORD) {
  WriteMarker("called GetFileVersionInfoSizeA");
  return 0;
}
extern "C" BOOL WINAPI GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) {
  WriteMarker("called GetFileVersionInfoA");
  return FALSE;
}
extern "C" BOOL WINAPI VerQueryValueA(LPCVOID, LPCSTR, LPVOID*, PUINT) {
  WriteMarker("called VerQueryValueA");
  return FALSE;
}
// Wine's own user32 imports these and may call them; this program never does.
extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD) {
  WriteMarker("called GetFileVersionInfoSizeW");
  return 0;
}
extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD, LPVOID) {
  WriteMarker("called GetFileVersionInfoW");
  return FALSE;
}
extern "C" BOOL WINAPI VerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
  WriteMarker("called VerQueryValueW");
  return FALSE;
}
extern "C" DWORD WINAPI GetProcessImageFileNameA(HANDLE, LPSTR, DWORD) {
  WriteMarker("called GetProcessImageFileNameA");
  return 0;
}
