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

CPlacementPool::CPlacementPool(std::vector<PlacementJob> jobs)
    : m_jobs(std::move(jobs)), m_states(m_jobs.size(), kWaiting), m_errors(m_jobs.size(), ERROR_SUCCESS) {
  // Auto-reset: each finished job wakes the caller, who looks again at the
  // job it waits for.
  m_jobDone.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  if (!m_jobDone) return;  // the caller then places every file itself
  size_t helpers = static_cast<size_t>(PlacementThreadCount() - 1);
  if (helpers > m_jobs.size()) helpers = m_jobs.size();
  for (size_t t = 0; t < helpers; ++t) {
    UniqueHandle thread(CreateThread(nullptr, 0, HelperThread, this, 0, nullptr));
    if (thread) m_threads.push_back(std::move(thread));
  }
}

CPlacementPool::~CPlacementPool() { Stop(); }

bool CPlacementPool::Claim(size_t i) {
  return InterlockedCompareExchange(&m_states[i], kBegun, kWaiting) == kWaiting;
}

void CPlacementPool::RunJob(size_t i) {
  const NewFilePlacement result = PlaceNewFile(m_jobs[i].m_strSource, m_jobs[i].m_strTarget);
  m_errors[i] = result == NewFilePlacement::kFailed ? GetLastError() : ERROR_SUCCESS;
  const LONG done = result == NewFilePlacement::kPlaced   ? kDonePlaced
                    : result == NewFilePlacement::kFailed ? kDoneFailed
                                                          : kDoneTargetExists;
  // The error is written before the state that publishes it.
  InterlockedExchange(&m_states[i], done);
}

DWORD WINAPI CPlacementPool::HelperThread(void* parameter) {
  auto* pool = static_cast<CPlacementPool*>(parameter);
  while (InterlockedCompareExchange(&pool->m_bStop, 0, 0) == 0) {
    const LONG next = InterlockedIncrement(&pool->m_nNext) - 1;
    if (next < 0 || static_cast<size_t>(next) >= pool->m_jobs.size()) break;
    const size_t i = static_cast<size_t>(next);
    // The caller may have taken it while waiting for it.
    if (!pool->Claim(i)) continue;
    pool->RunJob(i);
    SetEvent(pool->m_jobDone.Get());
  }
  return 0;
}

LONG CPlacementPool::State(size_t i) { return InterlockedCompareExchange(&m_states[i], kWaiting, kWaiting); }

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

void CPlacementPool::Stop() {
  InterlockedExchange(&m_bStop, 1);
  for (const UniqueHandle& thread : m_threads) WaitForSingleObject(thread.Get(), INFINITE);
  m_threads.clear();
}

void CPlacementPool::TakeBack(size_t i) {
  if (State(i) == kDonePlaced)
    DiscardNewFile(m_jobs[i].m_strTarget);
}
