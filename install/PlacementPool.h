#pragma once
// Files that have no earlier version, placed by a few threads at once while
// the calling thread takes the results in their order. The threads only copy
// (PlaceNewFile): no COM, no window, no log; everything the user or a log
// sees stays with the caller, in order. Under Windows and Wine a file's
// opening and closing waits on the system while its bytes are copied in the
// process, so a few copies at once take much less than one after another.
#include <windows.h>

#include <vector>

#include "framework/Handles.h"
#include "framework/String.h"
#include "install/FilePlacement.h"

struct PlacementJob {
  CString m_strSource;
  CString m_strTarget;
};

class CPlacementPool {
 public:
  // Starts the helper threads on the jobs: PlacementThreadCount() places at
  // once, the caller's own thread counted, never more than there are jobs.
  // A thread that cannot be started only leaves more to the caller.
  explicit CPlacementPool(std::vector<PlacementJob> jobs);
  // Stops and waits for every thread: none outlives the pool.
  ~CPlacementPool();
  CPlacementPool(const CPlacementPool&) = delete;
  CPlacementPool& operator=(const CPlacementPool&) = delete;

  // The result of job i, and its error where it failed. A job that no thread
  // has begun yet is carried out by the caller's thread at once.
  NewFilePlacement Wait(size_t i, DWORD* error);
  // No further job is begun; returns once every helper thread has ended.
  void Stop();
  // After Stop: takes back job i's file where it was placed.
  void TakeBack(size_t i);

 private:
  static DWORD WINAPI HelperThread(void* pool);
  void RunJob(size_t i);
  bool Claim(size_t i);
  LONG State(size_t i);

  std::vector<PlacementJob> m_jobs;
  std::vector<LONG> m_states;
  std::vector<DWORD> m_errors;
  volatile LONG m_nNext = 0;
  volatile LONG m_bStop = 0;
  UniqueHandle m_jobDone;
  std::vector<UniqueHandle> m_threads;
};

// How many files are placed at once: at most 4, at most the processors.
// 1: one at a time on the caller's thread, without a pool.
int PlacementThreadCount();
// Tests set the count; 0 gives the machine's answer back.
void SetPlacementThreadCount(int count);
