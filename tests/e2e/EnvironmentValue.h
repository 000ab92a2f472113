#pragma once
// An environment variable of this process, and so of the programs it
// starts, set for the life of the object and put back afterwards.
#include <windows.h>

#include "framework/String.h"

class CEnvironmentValue {
 public:
  CEnvironmentValue(const char* name, const CString& value) : m_strName(name) {
    char saved[4096] = "";
    const DWORD length = GetEnvironmentVariableA(name, saved, sizeof saved);
    m_bHadValue = length > 0 && length < sizeof saved;
    if (m_bHadValue) m_strSaved = saved;
    SetEnvironmentVariableA(name, value);
  }
  ~CEnvironmentValue() { SetEnvironmentVariableA(m_strName, m_bHadValue ? m_strSaved.GetString() : nullptr); }
  CEnvironmentValue(const CEnvironmentValue&) = delete;
  CEnvironmentValue& operator=(const CEnvironmentValue&) = delete;

 private:
  CString m_strName;
  CString m_strSaved;
  bool m_bHadValue = false;
};
