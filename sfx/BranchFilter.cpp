#include "sfx/BranchFilter.h"

namespace {

// The displacement of a call or jump at `at`: 25 bits kept, the marker
// byte then says whether bit 24 is set.
void Convert(std::uint8_t* data, std::size_t size, bool encode) {
  if (size < 5) return;
  for (std::size_t at = 0; at + 5 <= size;) {
    const std::uint8_t opcode = data[at];
    const std::uint8_t marker = data[at + 4];
    if (opcode != 0xE8 && opcode != 0xE9) {
      ++at;
      continue;
    }
    if (marker != 0x00 && marker != 0xFF) {
      // No conversion may start in the next three bytes: it would change
      // this marker, and the decoder, which sees the changed one, would
      // then decide otherwise here.
      at += 4;
      continue;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(data[at + 1]) | (static_cast<std::uint32_t>(data[at + 2]) << 8) |
                                (static_cast<std::uint32_t>(data[at + 3]) << 16) |
                                (static_cast<std::uint32_t>(marker & 1) << 24);
    const std::uint32_t next = static_cast<std::uint32_t>(at + 5);
    const std::uint32_t converted = (encode ? value + next : value - next) & 0x1FFFFFFu;
    data[at + 1] = static_cast<std::uint8_t>(converted);
    data[at + 2] = static_cast<std::uint8_t>(converted >> 8);
    data[at + 3] = static_cast<std::uint8_t>(converted >> 16);
    data[at + 4] = (converted & 0x1000000u) ? 0xFF : 0x00;
    at += 5;
  }
}

}  // namespace

void EncodeBranches(std::uint8_t* data, std::size_t size) { Convert(data, size, true); }
void DecodeBranches(std::uint8_t* data, std::size_t size) { Convert(data, size, false); }
