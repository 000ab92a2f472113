#include "sfx/PayloadFormat.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void AppendLe(std::vector<std::uint8_t>* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads forward through the index, never past its end.
class CIndexReader {
 public:
  CIndexReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Take(std::size_t bytes, const std::uint8_t** at) {
    if (bytes > m_size - m_position) return false;
    *at = m_data + m_position;
    m_position += bytes;
    return true;
  }
  bool Number(int bytes, std::uint64_t* value) {
    const std::uint8_t* at = nullptr;
    if (!Take(static_cast<std::size_t>(bytes), &at)) return false;
    *value = ReadLe(at, bytes);
    return true;
  }
  std::size_t Position() const { return m_position; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

constexpr std::size_t kEntryFixedSize = 8 + 8 + 1 + 2;

}  // namespace

bool ReadPayloadIndex(const std::uint8_t* data, std::size_t size, PayloadIndex* index) {
  CIndexReader reader(data, size);
  const std::uint8_t* magic = nullptr;
  std::uint64_t entries = 0, chunks = 0, chunkSize = 0, indexSize = 0, unpacked = 0;
  if (!reader.Take(sizeof kPayloadMagic, &magic) || std::memcmp(magic, kPayloadMagic, sizeof kPayloadMagic) != 0)
    return false;
  if (!reader.Number(4, &entries) || !reader.Number(4, &chunks) || !reader.Number(4, &chunkSize) ||
      !reader.Number(4, &indexSize) || !reader.Number(8, &unpacked))
    return false;
  // Each count within what the bytes could hold, before anything is reserved.
  if (entries == 0 || entries > size / kEntryFixedSize || chunks > size / kPayloadChunkRecordSize) return false;
  if (chunkSize == 0 || chunkSize > kMaxChunkSize || indexSize > size) return false;
  // As many chunks as the stream needs, the last one not empty.
  if (chunks == 0 ? unpacked != 0 : (unpacked <= (chunks - 1) * chunkSize || unpacked > chunks * chunkSize))
    return false;

  index->m_chunkSize = static_cast<std::uint32_t>(chunkSize);
  index->m_unpackedSize = unpacked;
  index->m_chunks.assign(static_cast<std::size_t>(chunks), PayloadChunk());
  std::uint64_t packedAt = indexSize;
  for (std::size_t i = 0; i < index->m_chunks.size(); ++i) {
    PayloadChunk& chunk = index->m_chunks[i];
    const std::uint8_t* properties = nullptr;
    const std::uint8_t* padding = nullptr;
    if (!reader.Number(8, &chunk.m_packedSize) || !reader.Take(kLzmaPropertiesSize, &properties) ||
        !reader.Take(3, &padding))
      return false;
    if (padding[0] != 0 || padding[1] != 0 || padding[2] != 0) return false;
    if (chunk.m_packedSize == 0 || chunk.m_packedSize > size - packedAt) return false;
    std::memcpy(chunk.m_properties, properties, kLzmaPropertiesSize);
    chunk.m_packedOffset = packedAt;
    packedAt += chunk.m_packedSize;
    chunk.m_streamOffset = static_cast<std::uint64_t>(i) * chunkSize;
    chunk.m_unpackedSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunkSize, unpacked - chunk.m_streamOffset));
  }
  if (packedAt != size) return false;  // nothing after the last chunk, nothing missing

  index->m_entries.assign(static_cast<std::size_t>(entries), PayloadEntry());
  std::uint64_t streamAt = 0;
  for (PayloadEntry& entry : index->m_entries) {
    std::uint64_t flags = 0, nameLength = 0;
    const std::uint8_t* name = nullptr;
    if (!reader.Number(8, &entry.m_size) || !reader.Number(8, &entry.m_fileTime) || !reader.Number(1, &flags) ||
        !reader.Number(2, &nameLength) || !reader.Take(static_cast<std::size_t>(nameLength), &name))
      return false;
    if (flags != 0 && flags != kEntryBranchFilter && flags != (kEntryBranchFilter | kEntryX64Forms)) return false;
    if (nameLength == 0) return false;
    if (entry.m_size > unpacked - streamAt) return false;
    entry.m_flags = static_cast<std::uint32_t>(flags);
    const char* text = reinterpret_cast<const char*>(name);
    entry.m_name.assign(text, text + nameLength);
    if (std::find(entry.m_name.begin(), entry.m_name.end(), '\0') != entry.m_name.end()) return false;
    entry.m_streamOffset = streamAt;
    streamAt += entry.m_size;
  }
  return streamAt == unpacked && reader.Position() == indexSize;
}

std::vector<std::uint8_t> WritePayloadIndex(const PayloadIndex& index) {
  std::vector<std::uint8_t> out(kPayloadMagic, kPayloadMagic + sizeof kPayloadMagic);
  std::size_t indexSize = kPayloadHeaderSize + index.m_chunks.size() * kPayloadChunkRecordSize;
  for (const PayloadEntry& entry : index.m_entries) indexSize += kEntryFixedSize + entry.m_name.size();
  AppendLe(&out, index.m_entries.size(), 4);
  AppendLe(&out, index.m_chunks.size(), 4);
  AppendLe(&out, index.m_chunkSize, 4);
  AppendLe(&out, indexSize, 4);
  AppendLe(&out, index.m_unpackedSize, 8);
  for (const PayloadChunk& chunk : index.m_chunks) {
    AppendLe(&out, chunk.m_packedSize, 8);
    out.insert(out.end(), chunk.m_properties, chunk.m_properties + kLzmaPropertiesSize);
    AppendLe(&out, 0, 3);
  }
  for (const PayloadEntry& entry : index.m_entries) {
    AppendLe(&out, entry.m_size, 8);
    AppendLe(&out, entry.m_fileTime, 8);
    AppendLe(&out, entry.m_flags, 1);
    AppendLe(&out, entry.m_name.size(), 2);
    out.insert(out.end(), entry.m_name.begin(), entry.m_name.end());
  }
  return out;
}

std::size_t FirstEntryOfChunk(const PayloadIndex& index, std::size_t chunk) {
  const std::uint64_t begin = index.m_chunks[chunk].m_streamOffset;
  const auto first = std::upper_bound(index.m_entries.begin(), index.m_entries.end(), begin,
                                      [](std::uint64_t at, const PayloadEntry& e) { return at < e.m_streamOffset + e.m_size; });
  return static_cast<std::size_t>(first - index.m_entries.begin());
}

std::vector<ChunkSegment> SegmentsOfChunk(const PayloadIndex& index, std::size_t chunk) {
  std::vector<ChunkSegment> segments;
  ForEachSegment(index, chunk, [&](const ChunkSegment& segment) {
    segments.push_back(segment);
    return true;
  });
  return segments;
}
