#include "framework/SystemLibrary.h"

#include <cstring>

namespace {
// Not in the old headers this program builds against.
constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);

FARPROC GetKernelEntry(const char* exportName) {
  return ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), exportName);
}
}  // namespace

CSystemLibrary::CSystemLibrary(const char* name) {
  char path[MAX_PATH] = "";
  const UINT folderLength = ::GetSystemDirectoryA(path, sizeof path);
  if (folderLength == 0 || folderLength >= sizeof path) return;
  const size_t nameLength = std::strlen(name);
  if (folderLength + 1 + nameLength >= sizeof path) return;
  path[folderLength] = '\\';
  std::memcpy(path + folderLength + 1, name, nameLength + 1);
  // The library's own dependencies are looked for beside it, in the system
  // folder, not beside the program.
  m_module.Reset(::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void RestrictLibrarySearch() {
  // Windows 8 on, and Vista and 7 with their update: looked up, so that
  // older Windows still starts.
  auto setDefaultDirectories =
      reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(GetKernelEntry("SetDefaultDllDirectories")));
  if (setDefaultDirectories != nullptr && setDefaultDirectories(kLoadLibrarySearchSystem32)) return;
  auto setDllDirectory = reinterpret_cast<SetDllDirectoryFn>(reinterpret_cast<void*>(GetKernelEntry("SetDllDirectoryA")));
  if (setDllDirectory != nullptr) setDllDirectory("");
}
