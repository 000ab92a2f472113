#include "framework/Mbcs.h"

namespace {
LeadByteTest g_leadByteTest = nullptr;
}

void SetLeadByteTest(LeadByteTest test) { g_leadByteTest = test; }

bool IsLeadByte(unsigned char byte) {
  return g_leadByteTest != nullptr && g_leadByteTest(byte);
}

int CharLengthAt(const char* text, int length, int pos) {
  if (pos + 1 < length && IsLeadByte(static_cast<unsigned char>(text[pos])) && text[pos + 1] != '\0')
    return 2;
  return 1;
}
