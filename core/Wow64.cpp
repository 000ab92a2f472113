#include "core/Wow64.h"

namespace {

IsWow64ProcessFn LookUpIsWow64Process() {
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (kernel == nullptr) return nullptr;
  // The entry's real type; FARPROC is only the lookup's generic one.
  return reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
}

// Resolved once, with the program's static initialisation.
const IsWow64ProcessFn g_pfnIsWow64Process = LookUpIsWow64Process();

Wow64Answer g_answer = nullptr;

}  // namespace

void SetWow64Answer(Wow64Answer answer) { g_answer = answer; }

bool AskIsWow64Process(IsWow64ProcessFn isWow64Process) {
  BOOL wow64 = FALSE;
  if (isWow64Process == nullptr || !isWow64Process(GetCurrentProcess(), &wow64)) return false;
  return wow64 != FALSE;
}

IsWow64ProcessFn IsWow64ProcessEntry() { return g_pfnIsWow64Process; }

bool IsWow64() {
  if (g_answer != nullptr) return g_answer();
  // The x86_64 build stands in for the 32-bit program on 64-bit Windows.
  if (sizeof(void*) == 8) return true;
  return AskIsWow64Process(g_pfnIsWow64Process);
}
