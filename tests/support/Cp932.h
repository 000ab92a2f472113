#pragma once
// Lead bytes of code page 932 (Shift JIS): 0x81-0x9F and 0xE0-0xFC.
#include "framework/Mbcs.h"

inline bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Installs the code page 932 test for one scope.
class ScopedCp932 {
 public:
  ScopedCp932() { SetLeadByteTest(IsCp932LeadByte); }
  ~ScopedCp932() { SetLeadByteTest(nullptr); }
  ScopedCp932(const ScopedCp932&) = delete;
  ScopedCp932& operator=(const ScopedCp932&) = delete;
};
