#pragma once
// The branch filter for x86 and x64 code: the relative target of each call
// and jump (E8, E9 and a 32-bit displacement) becomes an absolute one, so
// that calls to one routine from many places repeat the same bytes, which
// LZMA then packs far better. Only displacements within 16 MB either way
// are converted: the marker byte (the displacement's highest, 00 or FF) is
// the same before and after, so the decoder finds exactly the places the
// encoder converted; and after a call or jump left as it is, no conversion
// starts within its four bytes, which would change its marker. Positions
// count from the start of `data`.
#include <cstddef>
#include <cstdint>

void EncodeBranches(std::uint8_t* data, std::size_t size);
void DecodeBranches(std::uint8_t* data, std::size_t size);
