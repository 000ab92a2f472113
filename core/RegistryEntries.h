#pragma once
// The registry entries of an installation, all REG_SZ under
// HKEY_LOCAL_MACHINE, in the order they are written.
#include <vector>

#include "core/SetupSettings.h"
#include "framework/String.h"

struct RegistryEntry {
  const char* key;
  const char* valueName;  // null: the key's default value
  CString data;
};

// The table for an installation described by settings; displayName is the
// product name of the string table.
std::vector<RegistryEntry> ListRegistryEntries(const CSetupSettings& settings, const CString& displayName);
