#pragma once
// How far the install run has come, for a window that shows it. The run
// tells; it never asks, so a listener cannot change what the run does.
class CInstallProgress {
 public:
  virtual ~CInstallProgress() = default;
  // The file that is about to be placed, by its name in the install folder.
  virtual void OnFile(const char* pszName) = 0;
  // nDone of the payload plan's nTotal steps are done.
  virtual void OnStepDone(int nDone, int nTotal) = 0;
};
