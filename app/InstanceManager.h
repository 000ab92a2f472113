#pragma once
// The list of running instances that the application and every process of
// this program share: a named mapping guarded by a named mutex, both named
// after the list name, so that processes of one logon session see one list.
#include <windows.h>

#include <vector>

#include "framework/Handles.h"
#include "framework/String.h"

constexpr UINT WM_INSTANCE_ADDED = 1946;
constexpr UINT WM_INSTANCE_REMOVED = 1947;

class COXInstanceManager {
 public:
  // Opens or creates the list and adds the current process to it. Every
  // wait for the list's mutex has a limit (a few seconds): a list whose
  // mutex another process keeps is unavailable, as one without mutexes is.
  explicit COXInstanceManager(const CString& strName);
  // Takes the current process out of the list again.
  virtual ~COXInstanceManager();
  COXInstanceManager(const COXInstanceManager&) = delete;
  COXInstanceManager& operator=(const COXInstanceManager&) = delete;

  // Whether both mutexes exist; without them the list must not be used.
  bool HasMutexes() const { return m_listMutex.IsValid() && m_extraMutex.IsValid(); }

  DWORD GetInstanceCount();
  // False, with `ids` untouched, when the list is unavailable.
  bool GetInstanceIds(std::vector<DWORD>& ids);
  bool AddInstance(DWORD nProcessId);
  bool RemoveInstance(DWORD nProcessId);

  DWORD GetListSize() const { return m_nListSize; }
  DWORD GetExtraSize() const { return m_nExtraSize; }

 protected:
  void InitList();
  bool MapList();
  void UnmapList();

 private:
  // Maps the view, takes the mutex, runs `work` on the region, unmaps the
  // view and only then releases the mutex. False when the list is unavailable.
  template <class Work>
  bool WithList(Work work);
  // Creates or opens the mapping and initialises a new one, holding the
  // list mutex throughout; false when there is no mapping.
  bool CreateListUnderMutex();

  CString m_strName;
  DWORD m_nListSize = 0;
  DWORD m_nExtraSize = 0;
  UniqueHandle m_listMutex;
  UniqueHandle m_extraMutex;
  UniqueHandle m_hFileMap;
  UniqueMappedView m_pList;
  UniqueMappedView m_pExtra;
};

// The mutex and mapping names of a list.
CString GetListMutexName(const CString& strListName);
CString GetExtraMutexName(const CString& strListName);
CString GetFileMapName(const CString& strListName);

// The named mutex, made or, where it exists already, opened. One that
// another user's process made (the signed-in user's application, when an
// administrator's setup runs) grants too little for CreateMutexA; it is then
// opened with the rights a lock needs: waiting and releasing. Null when it
// can be had neither way.
UniqueHandle CreateOrOpenListMutex(const char* name);

// Tests answer in place of CreateMutexA; null restores it.
using CreateMutexCall = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR);
void SetCreateMutexCall(CreateMutexCall call);

// The top-level window of the process that has no owner, is no tool window
// and whose title begins with "Tessaly"; null when there is none.
HWND FindMainWindow(DWORD nProcessId);
