#pragma once
// The "rename" section of WININIT.INI as the profile functions hand it over
// whole: entries "key=value", each ending with a zero byte, and a second zero
// byte ending the list. An empty section is an empty buffer.
#include <cstddef>

// The section is read and written through a buffer of this size.
constexpr size_t kRenameSectionBufferSize = 16384;

// Where the zero byte that ends the list lies (0 for an empty section), or -1
// when the list has no end within the buffer.
long FindSectionEnd(const char* section, size_t bufferSize);

// Places "key=value" directly after the last entry and ends the list again.
// False, with the buffer untouched, when the entry and its two zero bytes
// would not fit: the entries already there are never cut for a new one.
bool AppendSectionEntry(char* section, size_t bufferSize, const char* key, const char* value);

// Takes out the last entry that reads exactly "key=value" and closes the gap.
// False, with the buffer untouched, when there is none or the list has no end.
bool RemoveLastSectionEntry(char* section, size_t bufferSize, const char* key, const char* value);
