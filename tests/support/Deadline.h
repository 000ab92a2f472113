#pragma once
// Every wait of the end-to-end driver has a limit, so that a test never hangs.
#include <windows.h>

class CDeadline {
 public:
  explicit CDeadline(DWORD timeoutMs) : m_nStart(GetTickCount()), m_nTimeout(timeoutMs) {}
  bool HasPassed() const { return Elapsed() >= m_nTimeout; }
  DWORD Remaining() const { return HasPassed() ? 0 : m_nTimeout - Elapsed(); }

 private:
  DWORD Elapsed() const { return GetTickCount() - m_nStart; }
  DWORD m_nStart;
  DWORD m_nTimeout;
};

// How often a wait looks again; short, since every wait polls another process.
constexpr DWORD kPollIntervalMs = 25;

// Asks `condition` until it holds or the time is up; true when it held.
template <class Condition>
bool WaitUntil(DWORD timeoutMs, Condition condition) {
  const CDeadline deadline(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (deadline.HasPassed()) return false;
    Sleep(kPollIntervalMs);
  }
}
