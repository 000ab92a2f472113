#include "sfx/BranchFilter.h"

namespace {

// A set of byte values as 256 bits.
struct ByteSet {
  std::uint8_t m_bits[32];
  bool Holds(std::uint8_t b) const { return (m_bits[b >> 3] >> (b & 7)) & 1; }
};

template <std::size_t N>
constexpr ByteSet MakeSet(const std::uint8_t (&values)[N]) {
  ByteSet set = {};
  for (std::size_t i = 0; i < N; ++i) set.m_bits[values[i] >> 3] |= static_cast<std::uint8_t>(1u << (values[i] & 7));
  return set;
}

// The opcodes whose ModRM byte, in x64 code, often names an operand
// relative to the next instruction: moves, loads of an address, the
// arithmetic, comparisons and tests with memory (a flag tested in a
// global), indirect calls and jumps (FF). Each one measured on real
// libraries: the conditional jumps (0F 80-8F), whose targets lie close by,
// pack better left relative.
constexpr std::uint8_t kOneByteList[] = {0x01, 0x03, 0x09, 0x0B, 0x21, 0x23, 0x29, 0x2B, 0x31, 0x33, 0x39, 0x3B, 0x63, 0x80,
                                         0x81, 0x83, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8D, 0xC6, 0xC7, 0xF6, 0xF7, 0xFF};
// After 0F: the widening moves, the SSE moves, conversions and arithmetic.
constexpr std::uint8_t kTwoByteList[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x28, 0x29, 0x2A, 0x2C,
                                         0x2D, 0x2E, 0x2F, 0x51, 0x54, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5E,
                                         0x6E, 0x6F, 0x7E, 0x7F, 0xB6, 0xB7, 0xBE, 0xBF, 0xD6, 0xE6, 0xEF};
constexpr ByteSet kOneByteOps = MakeSet(kOneByteList);
constexpr ByteSet kTwoByteOps = MakeSet(kTwoByteList);

// Where the displacement of an instruction at `at` begins, counted from
// `at`, or 0 when the filter converts nothing there; `last` gets the
// offset of the last byte the answer depended on.
std::size_t FieldOf(const std::uint8_t* data, std::size_t at, BranchForms forms, std::size_t* last) {
  const std::uint8_t opcode = data[at];
  *last = 0;
  if (opcode == 0xE8 || opcode == 0xE9) return 1;
  if (forms != BranchForms::kX64) return 0;
  std::size_t modrm = 1;
  if (opcode == 0x0F) {
    *last = 1;
    if (!kTwoByteOps.Holds(data[at + 1])) return 0;
    modrm = 2;
  } else if (!kOneByteOps.Holds(opcode)) {
    return 0;
  }
  *last = modrm;
  return (data[at + modrm] & 0xC7) == 0x05 ? modrm + 1 : 0;
}

void Convert(std::uint8_t* data, std::size_t size, BranchForms forms, bool encode) {
  // Every read below stays within 5 bytes of `at` but the marker's, which
  // is checked against the size.
  for (std::size_t at = 0; at + 5 <= size;) {
    std::size_t last = 0;
    const std::size_t offset = FieldOf(data, at, forms, &last);
    const std::size_t field = at + offset;
    if (offset != 0 && field + 4 <= size) {
      const std::uint8_t marker = data[field + 3];
      if (marker == 0x00 || marker == 0xFF) {
        const std::uint32_t value = static_cast<std::uint32_t>(data[field]) |
                                    (static_cast<std::uint32_t>(data[field + 1]) << 8) |
                                    (static_cast<std::uint32_t>(data[field + 2]) << 16) |
                                    (static_cast<std::uint32_t>(marker & 1) << 24);
        const std::uint32_t next = static_cast<std::uint32_t>(field + 4);
        const std::uint32_t converted = (encode ? value + next : value - next) & 0x1FFFFFFu;
        data[field] = static_cast<std::uint8_t>(converted);
        data[field + 1] = static_cast<std::uint8_t>(converted >> 8);
        data[field + 2] = static_cast<std::uint8_t>(converted >> 16);
        data[field + 3] = (converted & 0x1000000u) ? 0xFF : 0x00;
        at = field + 4;
        continue;
      }
      // A marker that rules the place out was read too: a conversion that
      // started before it would change it.
      last = offset + 3;
    }
    at += last == 0 ? 1 : last;
  }
}

}  // namespace

void EncodeBranches(std::uint8_t* data, std::size_t size, BranchForms forms) { Convert(data, size, forms, true); }
void DecodeBranches(std::uint8_t* data, std::size_t size, BranchForms forms) { Convert(data, size, forms, false); }
