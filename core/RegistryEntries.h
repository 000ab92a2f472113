#pragma once
// The registry entries of an installation, all under one root (HKEY_LOCAL_MACHINE,
// or HKEY_CURRENT_USER for a process without administrator rights), in
// the order they are written: REG_SZ texts, and REG_DWORD numbers: the size
// that Windows' list of installed programs shows (it reads no other type)
// and the major and minor version.
#include <vector>

#include "core/SetupSettings.h"
#include "framework/String.h"

struct RegistryEntry {
  const char* key;
  const char* valueName;  // null: the key's default value
  CString data;             // the text; for a number, its decimal form
  bool isNumber = false;    // REG_DWORD `number` in place of the text
  unsigned long number = 0;
};

// The table for an installation described by settings; displayName is the
// product name of the string table, placedBytes the size of the files that
// the installation placed.
std::vector<RegistryEntry> ListRegistryEntries(const CSetupSettings& settings, const CString& displayName,
                                               unsigned long long placedBytes = 0);

// Bytes in whole KB, rounded up, as "EstimatedSize" holds them; at most what
// a DWORD holds.
unsigned long GetEstimatedSizeKb(unsigned long long bytes);
