#pragma once
// What an install run achieved, for the user and the exit status: whether
// every file the payload list asked for is in place or waits for the next
// restart, and whether a restart is needed to finish.

// How one file was placed.
enum class Placement {
  kPlaced,             // the new file is in place (an old one may wait for deletion at restart)
  kAfterRestart,       // the new file waits under its ".new" name until the next restart
  kFailed,             // neither in place nor scheduled
};

struct InstallOutcome {
  bool m_bAllPlaced = true;
  bool m_bRestartNeeded = false;
  unsigned long long m_nPlacedBytes = 0;  // the files placed, now or at the next restart

  void Note(Placement placement) {
    if (placement == Placement::kFailed) m_bAllPlaced = false;
    if (placement == Placement::kAfterRestart) m_bRestartNeeded = true;
  }
};
