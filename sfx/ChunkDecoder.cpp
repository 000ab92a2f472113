#include "sfx/ChunkDecoder.h"

#include <cstdlib>

#include "LzmaDec.h"
#include "sfx/BranchFilter.h"

namespace {

void* Allocate(void*, size_t size) { return std::malloc(size); }
void Free(void*, void* address) { std::free(address); }

}  // namespace

bool DecodeChunk(const PayloadIndex& index, std::size_t chunk, const std::uint8_t* payload, std::uint8_t* out) {
  const PayloadChunk& c = index.m_chunks[chunk];
  ISzAlloc allocator = {Allocate, Free};
  SizeT outSize = c.m_unpackedSize;
  SizeT inSize = static_cast<SizeT>(c.m_packedSize);
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  // The output is the dictionary: no memory beyond the chunk's and the
  // decoder's probabilities.
  const SRes result = LzmaDecode(out, &outSize, payload + c.m_packedOffset, &inSize, c.m_properties,
                                 kLzmaPropertiesSize, LZMA_FINISH_END, &status, &allocator);
  if (result != SZ_OK || outSize != c.m_unpackedSize || inSize != c.m_packedSize) return false;
  if (status != LZMA_STATUS_FINISHED_WITH_MARK && status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) return false;
  ForEachSegment(index, chunk, [&](const ChunkSegment& segment) {
    const std::uint32_t flags = index.m_entries[segment.m_entry].m_flags;
    if (flags & kEntryBranchFilter)
      DecodeBranches(out + segment.m_chunkOffset, segment.m_size,
                     (flags & kEntryX64Forms) ? BranchForms::kX64 : BranchForms::kX86);
    return true;
  });
  return true;
}
