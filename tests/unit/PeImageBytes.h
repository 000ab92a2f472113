#pragma once
// The headers of a small Windows program or library, as a linker writes
// them: "MZ", the offset of "PE\0\0" at 0x3C, the COFF header, a PE32 or
// PE32+ optional header with 16 data directories, and, when signed, a
// certificate table at the file's end that the security directory points to.
#include <cstdint>
#include <string>

inline std::string PeImageBytes(std::uint16_t machine, bool pe32Plus, bool withSignature) {
  constexpr std::size_t kPe = 0x40, kOptional = kPe + 24, kImageBytes = 0x200, kTableBytes = 0x20;
  std::string bytes(kImageBytes + (withSignature ? kTableBytes : 0), '\0');
  auto put = [&](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  bytes[0] = 'M';
  bytes[1] = 'Z';
  put(0x3C, kPe, 4);
  bytes.replace(kPe, 4, std::string("PE\0\0", 4));
  put(kPe + 4, machine, 2);
  const std::size_t directories = kOptional + (pe32Plus ? 112 : 96);
  put(kPe + 20, static_cast<std::uint32_t>(directories + 16 * 8 - kOptional), 2);  // optional header size
  put(kOptional, pe32Plus ? 0x20B : 0x10B, 2);
  put(directories - 4, 16, 4);
  if (withSignature) {
    put(directories + 4 * 8, kImageBytes, 4);
    put(directories + 4 * 8 + 4, kTableBytes, 4);
  }
  return bytes;
}
