#include "app/ExitStatus.h"

namespace {
ExitStatus g_exitStatus = kExitCompleted;
}

ExitStatus ExitStatusOf(const InstallOutcome& outcome) {
  if (!outcome.m_bAllPlaced) return kExitInstallFailed;
  if (outcome.m_bRestartNeeded) return kExitRestartNeeded;
  return kExitCompleted;
}

void SetExitStatus(ExitStatus status) { g_exitStatus = status; }

ExitStatus GetExitStatus() { return g_exitStatus; }
