// The control of the planted-library test: a program that uses version.dll
// and psapi.dll the way setup.exe once did, with the import at load time and
// a load by bare name, and without narrowing where Windows looks; it loads
// the package stub's cabinet.dll and the crypto provider's rsaenh.dll by
// bare name as well. A
// library planted beside it is loaded and called, which shows that the test
// can see both.
#include <windows.h>

#include <initializer_list>

using GetProcessImageFileNameFn = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD);

int main(int argc, char** argv) {
  DWORD ignored = 0;
  GetFileVersionInfoSizeA(argc > 0 ? argv[0] : "", &ignored);
  HMODULE psapi = LoadLibraryA("psapi.dll");
  if (psapi == nullptr) return 1;
  auto imageFileName = reinterpret_cast<GetProcessImageFileNameFn>(
      reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessImageFileNameA")));
  char path[MAX_PATH] = "";
  if (imageFileName != nullptr) imageFileName(GetCurrentProcess(), path, sizeof path);
  FreeLibrary(psapi);
  for (const char* name : {"cabinet.dll", "rsaenh.dll"}) {
    HMODULE library = LoadLibraryA(name);
    if (library != nullptr) FreeLibrary(library);
  }
  return 0;
}
