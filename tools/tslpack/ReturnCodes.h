#pragma once
// Every exit status that a package of Tessaly 6 ends with, as the README's
// table documents it, and what each deployment system is to make of it. The
// manifests and settings that `tslpack deploy` writes all come from here.
#include <vector>

struct ReturnCode {
  int m_nStatus;
  const char* m_pszWingetResponse;  // ReturnResponse; null: winget knows the status already (0)
  const char* m_pszIntuneType;      // success, softReboot, hardReboot, retry, failed
  const char* m_pszConfigMgrType;   // Success, SoftReboot, HardReboot, FastRetry, Failure
  const char* m_pszMeaning;
};

const std::vector<ReturnCode>& ListReturnCodes();
