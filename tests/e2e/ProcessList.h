#pragma once
// The processes running in this Wine session, as a snapshot of the moment.
#include <windows.h>

#include <vector>

#include "framework/String.h"

struct RunningProcess {
  DWORD m_nId = 0;
  DWORD m_nParentId = 0;
  CString m_strExeFile;  // the program file's name, without its folder
};

std::vector<RunningProcess> ListProcesses();
