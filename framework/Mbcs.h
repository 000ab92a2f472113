#pragma once
// Double-byte character sets: which bytes open a two-byte character.
// The test is the system code page's on Windows (installed at start-up);
// native tests inject one, e.g. for code page 932.

using LeadByteTest = bool (*)(unsigned char);

// Single-byte until a test is installed.
void SetLeadByteTest(LeadByteTest test);
bool IsLeadByte(unsigned char byte);

// Length in bytes of the character starting at text[pos] (1 or 2);
// a lead byte at the very end counts as a single byte.
int CharLengthAt(const char* text, int length, int pos);
