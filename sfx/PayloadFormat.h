#pragma once
// The package's payload, the bytes after the record (sfx/PackageLayout.h):
// an index, then the files' bytes as one stream cut into chunks of equal
// size (the last one shorter), each compressed on its own with LZMA, so
// that the stub decodes several chunks at once with a chunk's memory per
// thread. Within a chunk the stream is solid: small files share their
// dictionary. The bytes of a Windows program (x86 or x64 code) pass the
// branch filter (sfx/BranchFilter.h) before compression, file by file and
// chunk by chunk.
//
//   offset  size  field (little-endian)
//   0       8     "TslyPay1"
//   8       4     entry count (at least 1)
//   12      4     chunk count
//   16      4     chunk size: the unpacked bytes of every chunk but the last
//   20      4     index size: where the first chunk's packed bytes begin
//   24      8     unpacked size: the sum of the entries' sizes
//   32      ...   per chunk, 16 bytes: packed size (8), LZMA properties (5), 0 (3)
//   ...     ...   per entry: size (8), last write time as FILETIME (8),
//                 flags (1: the branch filter; 2, with 1: its x64 forms too),
//                 name length (2), name (UTF-8,
//                 "\" between parts)
//   index   ...   the packed chunks, one after the other, up to the end
//
// The entries' bytes follow each other in the stream in index order; no
// offset is stored, so no two entries can share or leave out bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr char kPayloadMagic[8] = {'T', 's', 'l', 'y', 'P', 'a', 'y', '1'};
constexpr std::size_t kPayloadHeaderSize = 32;
constexpr std::size_t kPayloadChunkRecordSize = 16;
constexpr std::size_t kLzmaPropertiesSize = 5;
// A chunk's unpacked size is at most this: the stub's memory per thread.
constexpr std::uint32_t kMaxChunkSize = 64u << 20;
constexpr std::uint32_t kEntryBranchFilter = 1;
constexpr std::uint32_t kEntryX64Forms = 2;

struct PayloadEntry {
  // UTF-8. Not std::string: its members, compiled in the C++ runtime with
  // its exception tables, would double the stub's size.
  std::vector<char> m_name;
  std::uint64_t m_size = 0;
  std::uint64_t m_fileTime = 0;
  std::uint32_t m_flags = 0;
  std::uint64_t m_streamOffset = 0;  // where its bytes begin in the stream
};

struct PayloadChunk {
  std::uint64_t m_packedOffset = 0;  // from the start of the payload
  std::uint64_t m_packedSize = 0;
  std::uint64_t m_streamOffset = 0;
  std::uint32_t m_unpackedSize = 0;
  std::uint8_t m_properties[kLzmaPropertiesSize] = {};
};

struct PayloadIndex {
  std::uint32_t m_chunkSize = 0;
  std::uint64_t m_unpackedSize = 0;
  std::vector<PayloadEntry> m_entries;
  std::vector<PayloadChunk> m_chunks;
};

// The index of a whole payload of `size` bytes, every field checked against
// the others and against `size`; false for anything else (a damaged payload).
bool ReadPayloadIndex(const std::uint8_t* data, std::size_t size, PayloadIndex* index);

// The index's bytes for `index`, whose chunks' packed sizes and properties
// are set; the packed chunks follow it in order.
std::vector<std::uint8_t> WritePayloadIndex(const PayloadIndex& index);

// The chunk count of a stream of `unpackedSize` bytes cut into `chunkSize`.
// Inline: only the packer needs it, and in the stub its 64-bit division
// would bring the C runtime's division routine, which the linker keeps.
inline std::uint64_t ChunkCountOf(std::uint64_t unpackedSize, std::uint32_t chunkSize) {
  return chunkSize == 0 ? 0 : (unpackedSize + chunkSize - 1) / chunkSize;
}

// One piece of an entry inside one chunk.
struct ChunkSegment {
  std::size_t m_entry = 0;
  std::uint64_t m_entryOffset = 0;  // where the piece goes in the entry's file
  std::uint32_t m_chunkOffset = 0;  // where it lies in the chunk's unpacked bytes
  std::uint32_t m_size = 0;
};

// The first entry whose bytes reach into chunk `chunk` (or past the
// stream's end), found by halving.
std::size_t FirstEntryOfChunk(const PayloadIndex& index, std::size_t chunk);

// Calls `visit` with each piece of an entry that chunk `chunk` holds, in
// stream order (empty entries hold none); false from `visit` stops.
template <class Visit>
bool ForEachSegment(const PayloadIndex& index, std::size_t chunk, Visit visit) {
  const PayloadChunk& c = index.m_chunks[chunk];
  const std::uint64_t begin = c.m_streamOffset, end = begin + c.m_unpackedSize;
  for (std::size_t i = FirstEntryOfChunk(index, chunk);
       i < index.m_entries.size() && index.m_entries[i].m_streamOffset < end; ++i) {
    const PayloadEntry& e = index.m_entries[i];
    if (e.m_size == 0) continue;
    const std::uint64_t from = begin > e.m_streamOffset ? begin : e.m_streamOffset;
    const std::uint64_t to = end < e.m_streamOffset + e.m_size ? end : e.m_streamOffset + e.m_size;
    if (!visit(ChunkSegment{i, from - e.m_streamOffset, static_cast<std::uint32_t>(from - begin),
                            static_cast<std::uint32_t>(to - from)}))
      return false;
  }
  return true;
}

// The same pieces as a list.
std::vector<ChunkSegment> SegmentsOfChunk(const PayloadIndex& index, std::size_t chunk);
