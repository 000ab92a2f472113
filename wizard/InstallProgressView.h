#pragma once
// The ready page while the installation runs: a progress bar over the
// payload plan's steps and the name of the file being placed. Between
// steps it lets Windows repaint the wizard, so that the wizard is never
// taken for hung, while the user's input waits for nothing: it is dropped.
#include <windows.h>

#include "core/InstallProgress.h"

class CInstallProgressView : public CInstallProgress {
 public:
  // The page's progress bar and file-name text; either may be null.
  CInstallProgressView(HWND progressBar, HWND fileName);

  void OnFile(const char* pszName) override;
  void OnStepDone(int nDone, int nTotal) override;
  // The run has returned: the bar ends full.
  void Complete();

 private:
  HWND m_hProgressBar;
  HWND m_hFileName;
  int m_nTotal = -1;
};

// Repaints what needs it and runs due timers; drops keyboard and mouse
// input, which must not act on the wizard during the run or after it.
void LetWizardRepaint();
