#pragma once
// Files that have no earlier version, placed by a few threads at once while
// the calling thread takes the results in their order. The threads only copy
// (PlaceNewFile): no COM, no window, no log; everything the user or a log
// sees stays with the caller, in order. Under Windows and Wine a file's
// opening and closing waits on the system while its bytes are copied in the
// process, so a few copies at once take much less than one after another.
//
// One pool serves a whole transfer, one batch of jobs at a time: its helper
// threads are started with the first batch and wait between batches.
#include <windows.h>

#include <vector>

#include "framework/Handles.h"
#include "framework/String.h"
#include "install/FilePlacement.h"

struct PlacementJob {
  CString m_strSource;
  CString m_strTarget;
  // The pool's own: how far the job is, and the error of a failed one.
  LONG m_nState = 0;
  DWORD m_dwError = ERROR_SUCCESS;
};

class CPlacementPool {
 public:
  // Threads besides setup's own, which places files too.
  static constexpr int kMostHelpers = 3;

  CPlacementPool() = default;
  // Ends the batch and every helper thread: none outlives the pool.
  ~CPlacementPool();
  CPlacementPool(const CPlacementPool&) = delete;
  CPlacementPool& operator=(const CPlacementPool&) = delete;

  // A new batch, once the last one has ended: PlacementThreadCount() places
  // at once, the caller's own thread counted. A helper that cannot be
  // started only leaves more to the caller.
  void Begin(std::vector<PlacementJob> jobs);
  // The result of the batch's job i, and its error where it failed. A job
  // that no helper has begun yet is carried out by the caller's thread.
  NewFilePlacement Wait(size_t i, DWORD* error);
  // No further job of the batch is begun; returns once no helper works on it.
  void End();
  // After End: takes back job i's file where it was placed.
  void TakeBack(size_t i);

 private:
  static DWORD WINAPI HelperThread(void* pool);
  void StartHelpers();
  void WorkOnBatch();
  void RunJob(size_t i);
  bool Claim(size_t i);
  LONG State(size_t i);

  std::vector<PlacementJob> m_jobs;
  volatile LONG m_nNext = 0;
  volatile LONG m_bEndBatch = 0;
  volatile LONG m_bExit = 0;
  volatile LONG m_nBusyHelpers = 0;  // released for the batch and not done with it
  bool m_bStarted = false;
  UniqueHandle m_work;     // a semaphore: one count a helper a batch
  UniqueHandle m_jobDone;  // auto-reset: set as each job and each helper's batch ends
  UniqueHandle m_threads[kMostHelpers];
  size_t m_nThreads = 0;
};

// How many files are placed at once: at most 4, at most the processors.
// 1: one at a time on the caller's thread, without a pool.
int PlacementThreadCount();
// Tests set the count; 0 gives the machine's answer back.
void SetPlacementThreadCount(int count);
