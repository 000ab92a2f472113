#include "sfx/InheritOnly.h"

#include <cstdlib>

namespace {

// Vista's declarations, which the XP headers of this build leave out.
constexpr DWORD kExtendedStartupInfoPresent = 0x00080000;
constexpr DWORD_PTR kHandleListAttribute = 0x00020002;  // PROC_THREAD_ATTRIBUTE_HANDLE_LIST
struct StartupInfoEx {
  STARTUPINFOW m_startup;
  void* m_attributes;
};
using InitializeListFn = BOOL(WINAPI*)(void* list, DWORD count, DWORD flags, SIZE_T* size);
using UpdateListFn = BOOL(WINAPI*)(void* list, DWORD flags, DWORD_PTR attribute, void* value, SIZE_T size,
                                   void* previous, SIZE_T* returned);
using DeleteListFn = void(WINAPI*)(void* list);

template <class Function>
Function Kernel32Entry(const char* name) {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  return kernel32 == nullptr ? nullptr
                             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}

// The list naming the `count` handles at `handles` alone, or null where
// Windows has no lists.
class CHandleList {
 public:
  CHandleList(HANDLE* handles, DWORD count) {
    const auto initialize = Kernel32Entry<InitializeListFn>("InitializeProcThreadAttributeList");
    const auto update = Kernel32Entry<UpdateListFn>("UpdateProcThreadAttribute");
    m_pfnDelete = Kernel32Entry<DeleteListFn>("DeleteProcThreadAttributeList");
    if (initialize == nullptr || update == nullptr || m_pfnDelete == nullptr) return;
    SIZE_T size = 0;
    initialize(nullptr, 1, 0, &size);
    if (size == 0) return;
    m_list = std::malloc(size);
    if (m_list == nullptr) return;
    if (!initialize(m_list, 1, 0, &size)) {
      std::free(m_list);
      m_list = nullptr;
      return;
    }
    m_bInitialized = true;
    if (!update(m_list, 0, kHandleListAttribute, handles, count * sizeof *handles, nullptr, nullptr)) m_bFailed = true;
  }
  ~CHandleList() {
    if (m_bInitialized) m_pfnDelete(m_list);
    std::free(m_list);
  }
  CHandleList(const CHandleList&) = delete;
  CHandleList& operator=(const CHandleList&) = delete;

  void* Get() const { return m_bInitialized && !m_bFailed ? m_list : nullptr; }
  // The list exists on this Windows but could not name the handle.
  bool Failed() const { return m_bFailed; }

 private:
  DeleteListFn m_pfnDelete = nullptr;
  void* m_list = nullptr;
  bool m_bInitialized = false;
  bool m_bFailed = false;
};

}  // namespace

bool CreateProcessInheritingOnly(const HANDLE* handles, DWORD count, const wchar_t* program, wchar_t* commandLine,
                                 const wchar_t* folder, const STARTUPINFOW& startup, PROCESS_INFORMATION* started) {
  HANDLE listed[8];
  if (count == 0 || count > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    listed[i] = handles[i];
    if (!SetHandleInformation(handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return false;
  }
  const CHandleList list(listed, count);
  BOOL bStarted = FALSE;
  if (list.Failed()) {
    // A Windows with lists that refuses this one: nothing passes rather
    // than every inheritable handle.
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (list.Get() != nullptr) {
    StartupInfoEx extended = {startup, list.Get()};
    extended.m_startup.cb = sizeof extended;
    bStarted = CreateProcessW(program, commandLine, nullptr, nullptr, TRUE, kExtendedStartupInfoPresent, nullptr,
                              folder, &extended.m_startup, started);
  } else {
    STARTUPINFOW plain = startup;
    bStarted = CreateProcessW(program, commandLine, nullptr, nullptr, TRUE, 0, nullptr, folder, &plain, started);
  }
  const DWORD error = GetLastError();
  for (DWORD i = 0; i < count; ++i) SetHandleInformation(handles[i], HANDLE_FLAG_INHERIT, 0);
  SetLastError(error);
  return bStarted != FALSE;
}
