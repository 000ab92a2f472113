#include "install/PlacementPool.h"

#include <utility>

namespace {

// More threads than this gained nothing measured: the copies then wait on
// the system's file operations, which run one at a time.
constexpr int kMaxPlacementThreads = CPlacementPool::kMostHelpers + 1;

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

void SetPlacementThreadCount(int count) {
  g_nThreadCount = count < 0 ? 0 : count > kMaxPlacementThreads ? kMaxPlacementThreads : count;
}

CPlacementPool::~CPlacementPool() {
  End();
  InterlockedExchange(&m_bExit, 1);
  if (m_work && m_nThreads > 0) ReleaseSemaphore(m_work.Get(), static_cast<LONG>(m_nThreads), nullptr);
  for (size_t t = 0; t < m_nThreads; ++t) WaitForSingleObject(m_threads[t].Get(), INFINITE);
}

void CPlacementPool::StartHelpers() {
  m_bStarted = true;
  int helpers = PlacementThreadCount() - 1;
  if (helpers > kMostHelpers) helpers = kMostHelpers;
  if (helpers <= 0) return;
  m_jobDone.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  m_work.Reset(CreateSemaphoreA(nullptr, 0, helpers, nullptr));
  if (!m_jobDone || !m_work) return;  // the caller then places every file itself
  for (int t = 0; t < helpers; ++t) {
    m_threads[m_nThreads].Reset(CreateThread(nullptr, 0, HelperThread, this, 0, nullptr));
    if (m_threads[m_nThreads]) ++m_nThreads;
  }
}

void CPlacementPool::Begin(std::vector<PlacementJob> jobs) {
  m_jobs = std::move(jobs);
  for (PlacementJob& job : m_jobs) {
    job.m_nState = kWaiting;
    job.m_dwError = ERROR_SUCCESS;
  }
  m_nNext = 0;
  m_bEndBatch = 0;
  if (m_jobs.size() < 2) return;  // one file alone gains nothing from a thread
  if (!m_bStarted) StartHelpers();
  const LONG helpers = static_cast<LONG>(m_nThreads);
  if (helpers == 0) return;
  // Published before any helper may look at the batch.
  InterlockedExchange(&m_nBusyHelpers, helpers);
  ReleaseSemaphore(m_work.Get(), helpers, nullptr);
}

bool CPlacementPool::Claim(size_t i) {
  return InterlockedCompareExchange(&m_jobs[i].m_nState, kBegun, kWaiting) == kWaiting;
}

LONG CPlacementPool::State(size_t i) { return InterlockedCompareExchange(&m_jobs[i].m_nState, kWaiting, kWaiting); }

void CPlacementPool::RunJob(size_t i) {
  const NewFilePlacement result = PlaceNewFile(m_jobs[i].m_strSource, m_jobs[i].m_strTarget);
  m_jobs[i].m_dwError = result == NewFilePlacement::kFailed ? GetLastError() : ERROR_SUCCESS;
  const LONG done = result == NewFilePlacement::kPlaced   ? kDonePlaced
                    : result == NewFilePlacement::kFailed ? kDoneFailed
                                                          : kDoneTargetExists;
  // The error is written before the state that publishes it.
  InterlockedExchange(&m_jobs[i].m_nState, done);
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
  *error = m_jobs[i].m_dwError;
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
