#pragma once
// Where a package keeps its payload (sfx/PayloadFormat.h): right after the
// stub's PE image (the end of its last section, or of the symbol table of
// an unstripped build, rounded up to 8), a 48-byte record, then the
// payload. Authenticode signing only appends to the end of the file and
// rewrites two header fields, so this place survives a signature.
//
//   offset  size  field
//   0       8     "TslySfx2" (the first form, "TslySfx1", held a cabinet)
//   8       8     payload size, little-endian
//   16      32    SHA-256 of the payload
//   48      ...   the payload
#include <cstddef>
#include <cstdint>

constexpr std::size_t kSfxRecordSize = 48;
constexpr std::size_t kSha256Size = 32;

enum class SfxLayoutStatus {
  kFound,
  kNotPortableExecutable,  // the headers are not those of a PE file
  kNoRecord,               // nothing, or something else, after the image
  kCut,                    // the record names more bytes than the file holds
};

struct SfxLocation {
  std::uint64_t m_recordOffset = 0;
  std::uint64_t m_payloadOffset = 0;
  std::uint64_t m_payloadSize = 0;
  std::uint8_t m_sha256[kSha256Size] = {};
};

struct PeImageFacts {
  bool m_bValid = false;
  std::uint64_t m_imageEnd = 0;       // the end of the headers, every section's raw data and the symbol table
  bool m_bHasCertificate = false;     // the security directory names a certificate table
};

// Reads the PE headers at the start of `data`; `size` bytes are readable.
PeImageFacts ReadPeImageFacts(const std::uint8_t* data, std::size_t size);

// Where the record sits after an image that ends at `imageEnd`.
inline std::uint64_t SfxRecordOffset(std::uint64_t imageEnd) { return (imageEnd + 7) & ~std::uint64_t{7}; }

// Finds the record and the payload in a whole package file.
SfxLayoutStatus LocateSfxPayload(const std::uint8_t* data, std::size_t size, SfxLocation* location);

// The record for a payload of `payloadSize` bytes with hash `sha256`.
void WriteSfxRecord(std::uint8_t (&record)[kSfxRecordSize], std::uint64_t payloadSize,
                    const std::uint8_t (&sha256)[kSha256Size]);
