#include "install/PeMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "MZ", the offset of the new header at 0x3C, then "PE\0\0" and the machine.
std::vector<unsigned char> Headers(uint32_t peOffset, uint16_t machine) {
  std::vector<unsigned char> bytes(peOffset + 6, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<unsigned char>(peOffset >> (8 * i));
  bytes[peOffset] = 'P';
  bytes[peOffset + 1] = 'E';
  bytes[peOffset + 4] = static_cast<unsigned char>(machine);
  bytes[peOffset + 5] = static_cast<unsigned char>(machine >> 8);
  return bytes;
}

TEST(PeMachineTest, MachineOfWholeHeaders) {
  for (const uint16_t machine : {uint16_t{0x14C}, uint16_t{0x8664}, uint16_t{0xAA64}}) {
    const std::vector<unsigned char> bytes = Headers(0x80, machine);
    uint16_t read = 0;
    ASSERT_TRUE(ReadPeMachine(bytes.data(), bytes.size(), read));
    EXPECT_EQ(machine, read);
  }
}

// Every cut and every broken header is refused, never read past its end.
TEST(PeMachineTest, BrokenOrCutHeadersAreRefused) {
  const std::vector<unsigned char> whole = Headers(0x80, 0x14C);
  uint16_t machine = 0;
  for (size_t size = 0; size < whole.size(); ++size) {
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(size));
    EXPECT_FALSE(ReadPeMachine(cut.data(), cut.size(), machine)) << size;
  }
  struct Case {
    const char* name;
    size_t at;
    unsigned char value;
  };
  for (const Case c : {Case{"no MZ", 0, 'X'}, Case{"no PE", 0x81, 'X'}, Case{"PE not ended by zeros", 0x82, 1},
                       Case{"offset far past the end", 0x3F, 0xFF}}) {
    std::vector<unsigned char> bytes = whole;
    bytes[c.at] = c.value;
    EXPECT_FALSE(ReadPeMachine(bytes.data(), bytes.size(), machine)) << c.name;
  }
  EXPECT_FALSE(ReadPeMachine(nullptr, 0, machine));
}

}  // namespace
