#pragma once
// The branch filter for x86 and x64 code: the relative target of each call
// and jump (E8, E9 and a 32-bit displacement) becomes an absolute one, so
// that calls to one routine from many places repeat the same bytes, which
// LZMA then packs far better. In x64 code the same holds for an operand
// addressed relative to the instruction (a ModRM byte of mod 00, r/m 101
// after a common opcode): the loads, stores and address computations of
// one variable then repeat the same bytes too. 32-bit code has absolute
// addresses there, which are left alone.
//
// Only displacements within 16 MB either way are converted: the marker
// byte (the displacement's highest, 00 or FF) is the same before and after,
// so the decoder finds exactly the places the encoder converted. Whatever
// the filter read to decide at one place (an opcode, a ModRM byte, a
// marker) is never changed by a later conversion: after a place left as it
// is, the scan goes on from the last byte read there. Positions count from
// the start of `data`.
#include <cstddef>
#include <cstdint>

enum class BranchForms { kX86, kX64 };

void EncodeBranches(std::uint8_t* data, std::size_t size, BranchForms forms);
void DecodeBranches(std::uint8_t* data, std::size_t size, BranchForms forms);
