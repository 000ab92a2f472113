#include "tools/tslpack/PeVersion.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr std::uint32_t kResourceDirectory = 2;  // index among the data directories
constexpr std::uint32_t kVersionResource = 16;  // RT_VERSION
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

// Reads that fail, instead of reading past the end, when a field does not fit.
class CBytes {
 public:
  CBytes(const std::uint8_t* bytes, std::size_t size) : m_pBytes(bytes), m_nSize(size) {}

  bool Has(std::size_t offset, std::size_t count) const { return offset <= m_nSize && count <= m_nSize - offset; }

  bool Read(std::size_t offset, std::size_t count, std::uint32_t& value) const {
    if (!Has(offset, count)) return false;
    value = 0;
    for (std::size_t i = count; i > 0; --i) value = (value << 8) | m_pBytes[offset + i - 1];
    return true;
  }

 private:
  const std::uint8_t* m_pBytes;
  std::size_t m_nSize;
};

struct Section {
  std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// The file offset of `count` bytes at a relative virtual address.
bool OffsetOf(const std::vector<Section>& sections, std::uint32_t rva, std::uint32_t count, std::size_t& offset) {
  for (const Section& section : sections) {
    if (rva < section.virtualAddress) continue;
    const std::uint64_t into = static_cast<std::uint64_t>(rva) - section.virtualAddress;
    if (into + count > section.rawSize) continue;
    offset = static_cast<std::size_t>(section.rawOffset + into);
    return true;
  }
  return false;
}

// The entry of a resource directory with `id`, or its first entry when any
// entry will do; its OffsetToData field.
bool FindEntry(const CBytes& bytes, std::size_t directory, bool anyEntry, std::uint32_t id, std::uint32_t& target) {
  std::uint32_t named = 0, ids = 0;
  if (!bytes.Read(directory + 12, 2, named) || !bytes.Read(directory + 14, 2, ids)) return false;
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::size_t entry = directory + 16 + static_cast<std::size_t>(i) * 8;
    std::uint32_t name = 0;
    if (!bytes.Read(entry, 4, name) || !bytes.Read(entry + 4, 4, target)) return false;
    if (anyEntry || (i >= named && name == id)) return true;
  }
  return false;
}

}  // namespace

bool ReadPeFileVersion(const std::uint8_t* bytes, std::size_t size, CVersion& version) {
  const CBytes file(bytes, size);
  std::uint32_t value = 0, peHeader = 0;
  if (!file.Read(0, 2, value) || value != 0x5A4D || !file.Read(0x3C, 4, peHeader)) return false;
  if (!file.Read(peHeader, 4, value) || value != 0x00004550) return false;
  std::uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
  const std::size_t coff = static_cast<std::size_t>(peHeader) + 4;
  if (!file.Read(coff + 2, 2, sectionCount) || !file.Read(coff + 16, 2, optionalSize)) return false;
  const std::size_t optional = coff + 20;
  if (!file.Read(optional, 2, magic) || (magic != 0x10B && magic != 0x20B)) return false;
  const std::size_t directories = optional + (magic == 0x10B ? 96 : 112);
  std::uint32_t directoryCount = 0, resourceRva = 0, resourceSize = 0;
  if (!file.Read(directories - 4, 4, directoryCount) || directoryCount <= kResourceDirectory) return false;
  if (!file.Read(directories + kResourceDirectory * 8, 4, resourceRva) ||
      !file.Read(directories + kResourceDirectory * 8 + 4, 4, resourceSize) || resourceRva == 0)
    return false;

  std::vector<Section> sections;
  const std::size_t table = optional + optionalSize;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = table + static_cast<std::size_t>(i) * 40;
    Section section{};
    if (!file.Read(at + 8, 4, section.virtualSize) || !file.Read(at + 12, 4, section.virtualAddress) ||
        !file.Read(at + 16, 4, section.rawSize) || !file.Read(at + 20, 4, section.rawOffset))
      return false;
    if (!file.Has(section.rawOffset, section.rawSize)) return false;
    sections.push_back(section);
  }

  // Three levels: type, name, language; the first name and language do.
  std::size_t root = 0;
  if (!OffsetOf(sections, resourceRva, 16, root)) return false;
  std::size_t directory = root;
  std::uint32_t target = 0;
  for (int level = 0; level < 3; ++level) {
    if (!FindEntry(file, directory, level > 0, kVersionResource, target)) return false;
    const bool subdirectory = (target & kSubdirectoryBit) != 0;
    if (subdirectory != (level < 2)) return false;
    directory = root + (target & ~kSubdirectoryBit);
    if (!file.Has(directory, 16)) return false;
  }
  std::uint32_t dataRva = 0, dataSize = 0;
  if (!file.Read(directory, 4, dataRva) || !file.Read(directory + 4, 4, dataSize)) return false;
  std::size_t data = 0;
  if (!OffsetOf(sections, dataRva, dataSize, data)) return false;

  // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16 with
  // its zero, padding to 32 bits, then VS_FIXEDFILEINFO.
  const std::size_t fixed = 40;
  const char key[] = "VS_VERSION_INFO";
  std::uint32_t valueLength = 0;
  if (dataSize < fixed + 16 || !file.Read(data + 2, 2, valueLength) || valueLength < 52) return false;
  for (std::size_t i = 0; i < sizeof key; ++i)
    if (!file.Read(data + 6 + 2 * i, 2, value) || value != static_cast<unsigned char>(key[i])) return false;
  std::uint32_t signature = 0, versionMs = 0, versionLs = 0;
  if (!file.Read(data + fixed, 4, signature) || signature != kFixedInfoSignature ||
      !file.Read(data + fixed + 8, 4, versionMs) || !file.Read(data + fixed + 12, 4, versionLs))
    return false;
  version.m_nMajor = static_cast<int>(versionMs >> 16);
  version.m_nMinor = static_cast<int>(versionMs & 0xFFFF);
  version.m_nBuild = static_cast<int>(versionLs >> 16);
  version.m_nRevision = static_cast<int>(versionLs & 0xFFFF);
  return true;
}

bool ReadPeFileVersion(const std::string& path, CVersion& version) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadPeFileVersion(bytes.data(), bytes.size(), version);
}
