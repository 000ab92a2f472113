// The package stub's reading of its payload on arbitrary bytes: the index
// either refused or consistent (every entry's bytes inside the stream,
// every piece inside its chunk and its entry), and every chunk decoded
// into exactly its own buffer or refused.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sfx/ChunkDecoder.h"
#include "sfx/PayloadFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PayloadIndex index;
  if (!ReadPayloadIndex(data, size, &index)) return 0;
  std::uint64_t stream = 0;
  for (const PayloadEntry& entry : index.m_entries) {
    if (entry.m_streamOffset != stream || entry.m_name.empty()) std::abort();
    stream += entry.m_size;
  }
  if (stream != index.m_unpackedSize) std::abort();
  for (std::size_t i = 0; i < index.m_chunks.size(); ++i) {
    const PayloadChunk& chunk = index.m_chunks[i];
    if (chunk.m_packedOffset + chunk.m_packedSize > size || chunk.m_unpackedSize > index.m_chunkSize) std::abort();
    for (const ChunkSegment& segment : SegmentsOfChunk(index, i)) {
      const PayloadEntry& entry = index.m_entries[segment.m_entry];
      if (segment.m_chunkOffset + std::uint64_t{segment.m_size} > chunk.m_unpackedSize ||
          segment.m_entryOffset + segment.m_size > entry.m_size || segment.m_size == 0)
        std::abort();
    }
    // Large chunks cost the fuzzer time and memory, not coverage.
    if (chunk.m_unpackedSize > (1u << 20)) continue;
    std::vector<std::uint8_t> out(chunk.m_unpackedSize);
    DecodeChunk(index, i, data, out.data());
  }
  return 0;
}
