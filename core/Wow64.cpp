#include "core/Wow64.h"

#include <windows.h>

namespace {

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);

IsWow64ProcessFn LookUpIsWow64Process() {
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (kernel == nullptr) return nullptr;
  // The entry's real type; FARPROC is only the lookup's generic one.
  return reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
}

// Resolved once, with the program's static initialisation.
const IsWow64ProcessFn g_pfnIsWow64Process = LookUpIsWow64Process();

}  // namespace

bool IsWow64() {
  // The x86_64 build stands in for the 32-bit program on 64-bit Windows.
  if (sizeof(void*) == 8) return true;
  BOOL wow64 = FALSE;
  if (g_pfnIsWow64Process != nullptr) g_pfnIsWow64Process(GetCurrentProcess(), &wow64);
  return wow64 != FALSE;
}
