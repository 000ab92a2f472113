#include "install/PlacementPool.h"

#include <utility>

namespace {

// More threads than this gained nothing measured: the copies then wait on
// the system's file operations, which run one at a time.
constexpr int kMaxPlacementThreads = 4;

enum JobState : LONG { kWaiting, kBegun, kDonePlaced, kDoneFailed, kDoneTargetExists };

int g_nThreadCount = 0;

}  // namespace

int PlacementThreadCount() {
  if (g_nThreadCount > 0) return g_nThreadCount;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const int processors = static_cast<int>(system.dwNumberOfProcessors);
  return processors < 1 ? 1 : processors < kMaxPlacementThreads ? processors : kMaxPlacementThreads;
}

void SetPlacementThreadCount(int count) { g_nThreadCount = count < 0 ? 0 : count; }

CPlacementPool::~CPlacementPool() {
  End();
  InterlockedExchange(&m_bExit, 1);
  if (m_work) ReleaseSemaphore(m_work.Get(), static_cast<LONG>(m_threads.size()), nullptr);
  for (const UniqueHandle& thread : m_threads) WaitForSingleObject(thread.Get(), INFINITE);
}

void CPlacementPool::StartHelpers() {
  m_bStarted = true;
  const int helpers = PlacementThreadCount() - 1;
  if (helpers <= 0) return;
  m_jobDone.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  m_work.Reset(CreateSemaphoreA(nullptr, 0, helpers, nullptr));
  if (!m_jobDone || !m_work) return;  // the caller then places every file itself
  for (int t = 0; t < helpers; ++t) {
    UniqueHandle thread(CreateThread(nullptr, 0, HelperThread, this, 0, nullptr));
    if (thread) m_threads.push_back(std::move(thread));
  }
}

void CPlacementPool::Begin(std::vector<PlacementJob> jobs) {
  m_jobs = std::move(jobs);
  m_states.assign(m_jobs.size(), kWaiting);
  m_errors.assign(m_jobs.size(), ERROR_SUCCESS);
  m_nNext = 0;
  m_bEndBatch = 0;
  if (m_jobs.size() < 2) return;  // one file alone gains nothing from a thread
  if (!m_bStarted) StartHelpers();
  const LONG helpers = static_cast<LONG>(m_threads.size());
  if (helpers == 0) return;
  // Published before any helper may look at the batch.
  InterlockedExchange(&m_nBusyHelpers, helpers);
  ReleaseSemaphore(m_work.Get(), helpers, nullptr);
}

bool CPlacementPool::Claim(size_t i) {
  return InterlockedCompareExchange(&m_states[i], kBegun, kWaiting) == kWaiting;
}

LONG CPlacementPool::State(size_t i) { return InterlockedCompareExchange(&m_states[i], kWaiting, kWaiting); }

void CPlacementPool::RunJob(size_t i) {
  const NewFilePlacement result = PlaceNewFile(m_jobs[i].m_strSource, m_jobs[i].m_strTarget);
  m_errors[i] = result == NewFilePlacement::kFailed ? GetLastError() : ERROR_SUCCESS;
  const LONG done = result == NewFilePlacement::kPlaced   ? kDonePlaced
                    : result == NewFilePlacement::kFailed ? kDoneFailed
                                                          : kDoneTargetExists;
  // The error is written before the state that publishes it.
  InterlockedExchange(&m_states[i], done);
}

void CPlacementPool::WorkOnBatch() {
  while (InterlockedCompareExchange(&m_bEndBatch, 0, 0) == 0) {
    const LONG next = InterlockedIncrement(&m_nNext) - 1;
    if (next < 0 || static_cast<size_t>(next) >= m_jobs.size()) break;
    const size_t i = static_cast<size_t>(next);
    // The caller may have taken it while waiting for it.
    if (!Claim(i)) continue;
    RunJob(i);
    SetEvent(m_jobDone.Get());
  }
}

DWORD WINAPI CPlacementPool::HelperThread(void* parameter) {
  auto* pool = static_cast<CPlacementPool*>(parameter);
  for (;;) {
    WaitForSingleObject(pool->m_work.Get(), INFINITE);
    if (InterlockedCompareExchange(&pool->m_bExit, 0, 0) != 0) return 0;
    pool->WorkOnBatch();
    InterlockedDecrement(&pool->m_nBusyHelpers);
    SetEvent(pool->m_jobDone.Get());
  }
}

NewFilePlacement CPlacementPool::Wait(size_t i, DWORD* error) {
  // Not begun by any helper: this thread places it.
  if (Claim(i)) RunJob(i);
  // Begun by a helper, which always finishes the job it took.
  while (State(i) == kBegun) WaitForSingleObject(m_jobDone.Get(), INFINITE);
  *error = m_errors[i];
  const LONG state = State(i);
  return state == kDonePlaced   ? NewFilePlacement::kPlaced
         : state == kDoneFailed ? NewFilePlacement::kFailed
                                : NewFilePlacement::kTargetExists;
}

void CPlacementPool::End() {
  InterlockedExchange(&m_bEndBatch, 1);
  while (InterlockedCompareExchange(&m_nBusyHelpers, 0, 0) > 0) WaitForSingleObject(m_jobDone.Get(), INFINITE);
}

void CPlacementPool::TakeBack(size_t i) {
  if (State(i) == kDonePlaced) DiscardNewFile(m_jobs[i].m_strTarget);
}
