#include "install/PeMachine.h"

namespace {

constexpr size_t kNewHeaderOffsetAt = 0x3C;  // where "MZ" keeps the offset of "PE\0\0"
constexpr size_t kSignatureBytes = 4;
constexpr size_t kMachineBytes = 2;

uint32_t ReadLittleEndian(const unsigned char* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i > 0; --i) value = (value << 8) | bytes[i - 1];
  return value;
}

}  // namespace

bool ReadPeMachine(const unsigned char* bytes, size_t size, uint16_t& machine) {
  if (bytes == nullptr || size < kNewHeaderOffsetAt + 4 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  const size_t peHeader = ReadLittleEndian(bytes + kNewHeaderOffsetAt, 4);
  // Compared without adding to the offset, which could wrap.
  if (peHeader > size || size - peHeader < kSignatureBytes + kMachineBytes) return false;
  const unsigned char* signature = bytes + peHeader;
  if (signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 || signature[3] != 0) return false;
  machine = static_cast<uint16_t>(ReadLittleEndian(signature + kSignatureBytes, kMachineBytes));
  return true;
}
