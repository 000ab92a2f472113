#pragma once
// Helpers shared by the fuzz targets.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Mbcs.h"
#include "tests/support/Cp932.h"

// Stops the run; libFuzzer keeps the input that broke the rule.
inline void FuzzCheck(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

// Single-byte or code page 932, chosen by the input.
inline void ChooseCodePage(bool cp932) { SetLeadByteTest(cp932 ? IsCp932LeadByte : nullptr); }

// Positions at which a character starts, as the string class sees them.
inline std::vector<bool> CharStarts(const std::string& text) {
  std::vector<bool> starts(text.size() + 1, false);
  const int length = static_cast<int>(text.size());
  int i = 0;
  while (i < length) {
    starts[static_cast<size_t>(i)] = true;
    i += CharLengthAt(text.data(), length, i);
  }
  starts[text.size()] = true;
  return starts;
}

// Position of the last character, or -1 for an empty text.
inline int LastCharStart(const std::string& text) {
  const int length = static_cast<int>(text.size());
  int last = -1;
  for (int i = 0; i < length; i += CharLengthAt(text.data(), length, i)) last = i;
  return last;
}
