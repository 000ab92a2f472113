#pragma once
// The file version of a program as Windows reports it: the fixed part of
// its version resource.
#include "framework/String.h"

struct FixedFileVersion {
  bool m_bPresent = false;  // false: no version resource, or no such file
  unsigned m_nParts[4] = {0, 0, 0, 0};

  // "6.20.1.0"; empty when not present.
  CString Format() const;
};

FixedFileVersion ReadFixedFileVersion(const CString& path);
