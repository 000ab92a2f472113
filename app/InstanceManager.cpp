#include "app/InstanceManager.h"

#include <cstring>

#include "app/InstanceList.h"

namespace {

CreateMutexCall g_createMutex = nullptr;

// Any process of the session can take the list's mutex and keep it: no wait
// for it is longer than this, and a wait that runs out finds the list
// unavailable, as if there were none. Its holders keep it for a moment.
constexpr DWORD kListWaitMs = 5000;

unsigned char* RegionOf(const UniqueMappedView& view) { return static_cast<unsigned char*>(view.Get()); }

void PostToMainWindow(DWORD nProcessId, UINT message, DWORD nChangedId) {
  HWND wnd = FindMainWindow(nProcessId);
  if (wnd != nullptr) PostMessageA(wnd, message, 0, static_cast<LPARAM>(nChangedId));
}

struct MainWindowSearch {
  DWORD m_nProcessId;
  HWND m_hFound;
};

bool IsMainWindowOf(HWND wnd, DWORD nProcessId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (owner != nProcessId) return false;
  if (GetWindow(wnd, GW_OWNER) != nullptr) return false;
  if (GetWindowLongA(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return false;
  char title[512] = "";
  GetWindowTextA(wnd, title, sizeof title);
  return std::strncmp(title, "Tessaly", 7) == 0;
}

BOOL CALLBACK LookAtWindow(HWND wnd, LPARAM lParam) {
  auto* search = reinterpret_cast<MainWindowSearch*>(lParam);
  if (!IsMainWindowOf(wnd, search->m_nProcessId)) return TRUE;
  search->m_hFound = wnd;
  return FALSE;
}

}  // namespace

void SetCreateMutexCall(CreateMutexCall call) { g_createMutex = call; }

UniqueHandle CreateOrOpenListMutex(const char* name) {
  const CreateMutexCall create = g_createMutex != nullptr ? g_createMutex : &CreateMutexA;
  UniqueHandle mutex(create(nullptr, FALSE, name));
  if (mutex || GetLastError() != ERROR_ACCESS_DENIED) return mutex;
  mutex.Reset(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name));
  return mutex;
}

CString GetListMutexName(const CString& strListName) {
  return "COXInstanceManager_InstanceList_Mutex_" + strListName;
}
CString GetExtraMutexName(const CString& strListName) { return "COXInstanceManager_Additional_Mutex_" + strListName; }
CString GetFileMapName(const CString& strListName) { return "COXInstanceManager_FileMap_" + strListName; }

COXInstanceManager::COXInstanceManager(const CString& strName) : m_strName(strName) {
  m_nExtraSize = kInstanceExtraBytes;
  m_listMutex = CreateOrOpenListMutex(GetListMutexName(m_strName));
  m_extraMutex = CreateOrOpenListMutex(GetExtraMutexName(m_strName));
  m_nListSize = kInstanceListBytes;

  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  m_nListSize = RoundUpToGranularity(m_nListSize, system.dwAllocationGranularity);
  m_nExtraSize = RoundUpToGranularity(m_nExtraSize, system.dwAllocationGranularity);

  // Without its mutex the list cannot be shared safely: it stays untouched.
  if (!HasMutexes()) return;
  if (!CreateListUnderMutex()) return;
  AddInstance(GetCurrentProcessId());
}

// Creation and initialisation are one step for the other processes: one
// that opened a list not yet initialised could add itself and be wiped.
bool COXInstanceManager::CreateListUnderMutex() {
  const DWORD wait = WaitForSingleObject(m_listMutex.Get(), kListWaitMs);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return false;
  m_hFileMap.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                      m_nListSize + m_nExtraSize, GetFileMapName(m_strName)));
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  // The mutex is the thread's already: InitList takes it once more.
  if (m_hFileMap && !existed) InitList();
  ReleaseMutex(m_listMutex.Get());
  return m_hFileMap.IsValid();
}

COXInstanceManager::~COXInstanceManager() {
  RemoveInstance(GetCurrentProcessId());
  m_pExtra.Reset();
  m_hFileMap.Reset();
  m_extraMutex.Reset();
  m_listMutex.Reset();
}

bool COXInstanceManager::MapList() {
  if (!m_hFileMap) return false;
  m_pList.Reset(MapViewOfFile(m_hFileMap.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, m_nListSize));
  return m_pList.IsValid();
}

void COXInstanceManager::UnmapList() { m_pList.Reset(); }

template <class Work>
bool COXInstanceManager::WithList(Work work) {
  if (!MapList()) return false;
  const DWORD wait = WaitForSingleObject(m_listMutex.Get(), kListWaitMs);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
    UnmapList();
    return false;
  }
  const bool result = work(RegionOf(m_pList));
  UnmapList();
  ReleaseMutex(m_listMutex.Get());
  return result;
}

void COXInstanceManager::InitList() {
  WithList([](unsigned char* region) {
    InitInstanceList(region);
    return true;
  });
}

DWORD COXInstanceManager::GetInstanceCount() {
  DWORD count = 0;
  WithList([&](unsigned char* region) {
    count = ReadInstanceCount(region);
    return true;
  });
  return count;
}

bool COXInstanceManager::GetInstanceIds(std::vector<DWORD>& ids) {
  return WithList([&](unsigned char* region) {
    const std::vector<std::uint32_t> listed = ReadInstanceIds(region);
    ids.assign(listed.begin(), listed.end());
    return true;
  });
}

bool COXInstanceManager::AddInstance(DWORD nProcessId) {
  return WithList([&](unsigned char* region) {
    return AddToInstanceList(region, nProcessId, [&](std::uint32_t listed) {
      PostToMainWindow(listed, WM_INSTANCE_ADDED, nProcessId);
    });
  });
}

bool COXInstanceManager::RemoveInstance(DWORD nProcessId) {
  return WithList([&](unsigned char* region) {
    return RemoveFromInstanceList(region, nProcessId, [&](std::uint32_t listed) {
      PostToMainWindow(listed, WM_INSTANCE_REMOVED, nProcessId);
    });
  });
}

HWND FindMainWindow(DWORD nProcessId) {
  MainWindowSearch search = {nProcessId, nullptr};
  EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
  return search.m_hFound;
}
