#pragma once
// The settings record as it was when the guard was made, put back when the
// guard goes: also when a failed assertion ends a test early.
#include "core/SetupSettings.h"

class CSettingsGuard {
 public:
  CSettingsGuard() : m_saved(SetupSettings) {}
  ~CSettingsGuard() { SetupSettings = m_saved; }
  CSettingsGuard(const CSettingsGuard&) = delete;
  CSettingsGuard& operator=(const CSettingsGuard&) = delete;

 private:
  CSetupSettings m_saved;
};
