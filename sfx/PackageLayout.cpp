#include "sfx/PackageLayout.h"

#include <cstring>

namespace {

const char kMagic[8] = {'T', 's', 'l', 'y', 'S', 'f', 'x', '2'};

std::uint32_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

std::uint64_t ReadLe64(const std::uint8_t* p) {
  return ReadLe(p, 4) | (static_cast<std::uint64_t>(ReadLe(p + 4, 4)) << 32);
}

}  // namespace

PeImageFacts ReadPeImageFacts(const std::uint8_t* data, std::size_t size) {
  PeImageFacts facts;
  if (size < 0x40 || data[0] != 'M' || data[1] != 'Z') return facts;
  const std::uint64_t pe = ReadLe(data + 0x3c, 4);
  if (pe + 24 > size || std::memcmp(data + pe, "PE\0\0", 4) != 0) return facts;
  const std::uint64_t sectionCount = ReadLe(data + pe + 6, 2);
  const std::uint64_t optionalSize = ReadLe(data + pe + 20, 2);
  const std::uint64_t optional = pe + 24;
  if (optional + optionalSize > size || optionalSize < 2) return facts;
  const std::uint32_t magic = ReadLe(data + optional, 2);
  // The data directories start at 96 (PE32) or 112 (PE32+); the security
  // directory is the fifth, of 8 bytes each.
  std::uint64_t directories = 0;
  if (magic == 0x10b)
    directories = 96;
  else if (magic == 0x20b)
    directories = 112;
  else
    return facts;
  if (optionalSize < 64) return facts;
  const std::uint64_t headersSize = ReadLe(data + optional + 60, 4);
  const std::uint64_t security = directories + 4 * 8;
  if (security + 8 <= optionalSize)
    facts.m_bHasCertificate = ReadLe(data + optional + security, 4) != 0 || ReadLe(data + optional + security + 4, 4) != 0;
  const std::uint64_t sections = optional + optionalSize;
  if (sections + sectionCount * 40 > size) return facts;
  std::uint64_t end = headersSize;
  for (std::uint64_t i = 0; i < sectionCount; ++i) {
    const std::uint8_t* section = data + sections + i * 40;
    const std::uint64_t rawSize = ReadLe(section + 16, 4);
    const std::uint64_t rawOffset = ReadLe(section + 20, 4);
    if (rawSize != 0 && rawOffset + rawSize > end) end = rawOffset + rawSize;
  }
  // A COFF symbol table and its string table, which unstripped builds
  // keep after the sections, belong to the image as the linker wrote it.
  const std::uint64_t symbols = ReadLe(data + pe + 12, 4);
  if (symbols != 0) {
    const std::uint64_t strings = symbols + ReadLe(data + pe + 16, 4) * std::uint64_t{18};
    if (strings + 4 > size) return facts;
    const std::uint64_t stringsEnd = strings + ReadLe(data + strings, 4);
    if (stringsEnd > end) end = stringsEnd;
  }
  if (end > size) return facts;
  facts.m_bValid = true;
  facts.m_imageEnd = end;
  return facts;
}

SfxLayoutStatus LocateSfxPayload(const std::uint8_t* data, std::size_t size, SfxLocation* location) {
  const PeImageFacts facts = ReadPeImageFacts(data, size);
  if (!facts.m_bValid) return SfxLayoutStatus::kNotPortableExecutable;
  const std::uint64_t record = SfxRecordOffset(facts.m_imageEnd);
  if (record + kSfxRecordSize > size) return size > facts.m_imageEnd ? SfxLayoutStatus::kCut : SfxLayoutStatus::kNoRecord;
  if (std::memcmp(data + record, kMagic, sizeof kMagic) != 0) return SfxLayoutStatus::kNoRecord;
  const std::uint64_t payloadSize = ReadLe64(data + record + 8);
  const std::uint64_t payload = record + kSfxRecordSize;
  if (payloadSize > size - payload) return SfxLayoutStatus::kCut;
  location->m_recordOffset = record;
  location->m_payloadOffset = payload;
  location->m_payloadSize = payloadSize;
  std::memcpy(location->m_sha256, data + record + 16, kSha256Size);
  return SfxLayoutStatus::kFound;
}

void WriteSfxRecord(std::uint8_t (&record)[kSfxRecordSize], std::uint64_t payloadSize,
                    const std::uint8_t (&sha256)[kSha256Size]) {
  std::memcpy(record, kMagic, sizeof kMagic);
  for (int i = 0; i < 8; ++i) record[8 + i] = static_cast<std::uint8_t>(payloadSize >> (8 * i));
  std::memcpy(record + 16, sha256, kSha256Size);
}
