#include "tools/tslpack/PeFacts.h"

#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kHeaderReadBytes = 64 * 1024;  // far beyond where any linker puts the headers
constexpr std::uint32_t kSecurityDirectory = 4;       // the certificate table, by file offset

bool Read(const std::uint8_t* bytes, std::size_t size, std::size_t offset, std::size_t count, std::uint32_t& value) {
  if (offset > size || count > size - offset) return false;
  value = 0;
  for (std::size_t i = count; i > 0; --i) value = (value << 8) | bytes[offset + i - 1];
  return true;
}

}  // namespace

bool ReadPeFacts(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize, PeFacts& facts) {
  std::uint32_t value = 0, peHeader = 0;
  if (bytes == nullptr || !Read(bytes, size, 0, 2, value) || value != 0x5A4D || !Read(bytes, size, 0x3C, 4, peHeader))
    return false;
  if (!Read(bytes, size, peHeader, 4, value) || value != 0x00004550) return false;
  const std::size_t coff = static_cast<std::size_t>(peHeader) + 4;
  std::uint32_t machine = 0, magic = 0, directoryCount = 0, tableOffset = 0, tableSize = 0;
  if (!Read(bytes, size, coff, 2, machine)) return false;
  const std::size_t optional = coff + 20;
  if (!Read(bytes, size, optional, 2, magic) || (magic != 0x10B && magic != 0x20B)) return false;
  const std::size_t directories = optional + (magic == 0x10B ? 96 : 112);
  if (!Read(bytes, size, directories - 4, 4, directoryCount)) return false;
  facts.m_nMachine = static_cast<std::uint16_t>(machine);
  facts.m_b64Bit = magic == 0x20B;
  facts.m_bSigned = false;
  facts.m_nTableOffset = facts.m_nTableSize = 0;
  if (directoryCount > kSecurityDirectory && Read(bytes, size, directories + kSecurityDirectory * 8, 4, tableOffset) &&
      Read(bytes, size, directories + kSecurityDirectory * 8 + 4, 4, tableSize))
    facts.m_bSigned = tableOffset != 0 && tableSize != 0 && static_cast<std::uint64_t>(tableOffset) + tableSize <= fileSize;
  facts.m_nTableOffset = facts.m_bSigned ? tableOffset : 0;
  facts.m_nTableSize = facts.m_bSigned ? tableSize : 0;
  return true;
}

bool ReadPeFacts(const std::string& path, PeFacts& facts) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::uint64_t fileSize = static_cast<std::uint64_t>(in.tellg());
  in.seekg(0);
  std::vector<std::uint8_t> bytes(fileSize < kHeaderReadBytes ? static_cast<std::size_t>(fileSize) : kHeaderReadBytes);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  return ReadPeFacts(bytes.data(), bytes.size(), fileSize, facts);
}

std::string ArchitectureName(std::uint16_t machine) {
  switch (machine) {
    case 0x14C: return "x86";
    case 0x8664: return "x64";
    case 0xAA64: return "arm64";
    default: return std::string();
  }
}
