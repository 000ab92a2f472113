#pragma once
// File versions: the number they are compared by and the texts they are
// shown as.
#include <cstdint>

#include "core/SetupSettings.h"
#include "framework/String.h"

struct CVersion {
  int m_nMajor = 0;
  int m_nMinor = 0;
  int m_nBuild = 0;
  int m_nRevision = 0;
};

// The version fields of the settings record: the version this setup installs.
CVersion GetSettingsVersion(const CSetupSettings& settings);
void SetSettingsVersion(CSetupSettings& settings, const CVersion& version);

// major * 1000000 + minor * 10000 + build * 100 + revision, modulo 2^32:
// two decimal digits per part after the first, so a part of 100 or more
// carries into the part before it. Compare the results as unsigned numbers.
uint32_t GetVersionNumber(const CVersion& version);

// "6.20.01.00": the first part plain, the others with at least two digits.
CString FormatVersion(const CVersion& version);

// "6.70.01": the first three parts, as the list of installed programs shows them.
CString FormatDisplayVersion(const CVersion& version);
