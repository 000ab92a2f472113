#pragma once
// The machine type that a Windows program or library is built for, read from
// the start of its file: the "MZ" header points to the "PE\0\0" header, whose
// first field is the machine type (0x14C for i386, 0x8664 for x86-64).
#include <cstddef>
#include <cstdint>

// False for bytes that do not hold both headers whole.
bool ReadPeMachine(const unsigned char* bytes, size_t size, uint16_t& machine);
