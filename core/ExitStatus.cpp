#include "core/ExitStatus.h"

ExitStatus ExitStatusOf(const InstallOutcome& outcome) {
  if (!outcome.m_bAllPlaced) return kExitInstallFailed;
  if (outcome.m_bRestartNeeded) return kExitRestartNeeded;
  return kExitCompleted;
}
