#include "tools/tslpack/PayloadWriter.h"

#include <lzma.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "sfx/BranchFilter.h"
#include "sfx/PayloadFormat.h"

namespace fs = std::filesystem;

namespace {

struct SourceFile {
  std::string m_name;
  std::vector<std::uint8_t> m_bytes;
  std::uint64_t m_fileTime = 0;
  ProgramKind m_kind = ProgramKind::kNone;
};

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The file's last write time as Windows counts it: 100 ns since 1601.
bool FileTimeOf(const std::string& path, std::uint64_t* fileTime) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  const std::int64_t seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) + 11644473600LL;
  *fileTime = seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds) * 10000000u + status.st_mtim.tv_nsec / 100;
  return true;
}

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.find_last_of(".\\");
  std::string extension = dot == std::string::npos || name[dot] != '.' ? std::string() : name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Programs first, then files of one kind side by side, where the
// dictionary finds what they share; within a kind by name (a library's
// builds for several versions share its name's stem) or by size (they
// have one size or nearly, whatever their names), either way up. Names
// decide last: the order never depends on the order the folder listed
// its files in.
bool PacksBefore(const SourceFile& a, const SourceFile& b, PayloadOrder order) {
  const bool aProgram = a.m_kind != ProgramKind::kNone, bProgram = b.m_kind != ProgramKind::kNone;
  if (aProgram != bProgram) return aProgram;
  const std::string ea = LowerExtension(a.m_name), eb = LowerExtension(b.m_name);
  if (ea != eb) return ea < eb;
  const bool bySize = order == PayloadOrder::kBySize || order == PayloadOrder::kBySizeDescending;
  if (bySize && a.m_bytes.size() != b.m_bytes.size())
    return (a.m_bytes.size() < b.m_bytes.size()) == (order == PayloadOrder::kBySize);
  return order == PayloadOrder::kByNameDescending ? b.m_name < a.m_name : a.m_name < b.m_name;
}

std::uint32_t FlagsOf(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::kX86: return kEntryBranchFilter;
    case ProgramKind::kX64: return kEntryBranchFilter | kEntryX64Forms;
    case ProgramKind::kNone: break;
  }
  return 0;
}

// One chunk's bytes compressed as a raw LZMA stream with its end marker;
// its 5 property bytes into `properties`.
bool CompressChunk(const std::uint8_t* data, std::size_t size, std::uint32_t dictionary, std::vector<std::uint8_t>* packed,
                   std::uint8_t (&properties)[kLzmaPropertiesSize]) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME)) return false;
  options.dict_size = std::max<std::uint32_t>(dictionary, LZMA_DICT_SIZE_MIN);
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return false;
  std::vector<std::uint8_t> out(size + size / 2 + 4096);
  stream.next_in = data;
  stream.avail_in = size;
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret result = LZMA_OK;
  while (result == LZMA_OK && stream.avail_out > 0) result = lzma_code(&stream, LZMA_FINISH);
  const std::size_t written = out.size() - stream.avail_out;
  lzma_end(&stream);
  // The .lzma header (13 bytes) starts with the 5 property bytes, which the
  // index keeps; the unpacked size, its other part, the index knows.
  if (result != LZMA_STREAM_END || written < 13) return false;
  std::copy(out.begin(), out.begin() + kLzmaPropertiesSize, properties);
  packed->assign(out.begin() + 13, out.begin() + static_cast<long>(written));
  return true;
}

}  // namespace

std::vector<std::string> ListSetupFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string name = it->path().lexically_relative(folder).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

ProgramKind ProgramKindOf(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return ProgramKind::kNone;
  const std::size_t pe = bytes[0x3c] | (bytes[0x3d] << 8) | (bytes[0x3e] << 16) | (static_cast<std::size_t>(bytes[0x3f]) << 24);
  if (pe > bytes.size() || bytes.size() - pe < 6) return ProgramKind::kNone;
  if (bytes[pe] != 'P' || bytes[pe + 1] != 'E' || bytes[pe + 2] != 0 || bytes[pe + 3] != 0) return ProgramKind::kNone;
  const unsigned machine = bytes[pe + 4] | (bytes[pe + 5] << 8);
  if (machine == 0x8664) return ProgramKind::kX64;
  return machine == 0x14c ? ProgramKind::kX86 : ProgramKind::kNone;
}

namespace {

std::string ReadSourceFiles(const std::string& folder, std::vector<SourceFile>* files) {
  for (const std::string& name : ListSetupFiles(folder)) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string path = (fs::path(folder) / relative).string();
    SourceFile file;
    file.m_name = name;
    if (!ReadWhole(path, &file.m_bytes) || !FileTimeOf(path, &file.m_fileTime)) return name + ": cannot read";
    if (name.size() > 0xffff) return name + ": name too long";
    file.m_kind = ProgramKindOf(file.m_bytes);
    files->push_back(std::move(file));
  }
  return files->empty() ? folder + ": no files to pack" : std::string();
}

std::string PackInOrder(const std::vector<SourceFile>& sources, PayloadOrder order, std::uint32_t chunkSize,
                        unsigned threads, std::vector<std::uint8_t>* payload, PayloadFigures* figures) {
  std::vector<const SourceFile*> files;
  for (const SourceFile& file : sources) files.push_back(&file);
  std::sort(files.begin(), files.end(),
            [order](const SourceFile* a, const SourceFile* b) { return PacksBefore(*a, *b, order); });

  PayloadIndex index;
  index.m_chunkSize = chunkSize;
  std::vector<std::uint8_t> stream;
  for (const SourceFile* file : files) {
    PayloadEntry entry;
    entry.m_name.assign(file->m_name.begin(), file->m_name.end());
    entry.m_size = file->m_bytes.size();
    entry.m_fileTime = file->m_fileTime;
    entry.m_flags = FlagsOf(file->m_kind);
    entry.m_streamOffset = stream.size();
    stream.insert(stream.end(), file->m_bytes.begin(), file->m_bytes.end());
    index.m_entries.push_back(std::move(entry));
  }
  index.m_unpackedSize = stream.size();
  index.m_chunks.resize(static_cast<std::size_t>(ChunkCountOf(stream.size(), chunkSize)));
  for (std::size_t i = 0; i < index.m_chunks.size(); ++i) {
    PayloadChunk& chunk = index.m_chunks[i];
    chunk.m_streamOffset = static_cast<std::uint64_t>(i) * chunkSize;
    chunk.m_unpackedSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunkSize, stream.size() - chunk.m_streamOffset));
  }

  // Each program's piece of each chunk filtered as the stub will unfilter it.
  for (std::size_t i = 0; i < index.m_chunks.size(); ++i)
    for (const ChunkSegment& segment : SegmentsOfChunk(index, i))
      if (const std::uint32_t flags = index.m_entries[segment.m_entry].m_flags; flags & kEntryBranchFilter)
        EncodeBranches(stream.data() + index.m_chunks[i].m_streamOffset + segment.m_chunkOffset, segment.m_size,
                       (flags & kEntryX64Forms) ? BranchForms::kX64 : BranchForms::kX86);

  std::vector<std::vector<std::uint8_t>> packed(index.m_chunks.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&]() {
    for (std::size_t i = next++; i < index.m_chunks.size(); i = next++) {
      PayloadChunk& chunk = index.m_chunks[i];
      if (!CompressChunk(stream.data() + chunk.m_streamOffset, chunk.m_unpackedSize, chunkSize, &packed[i],
                         chunk.m_properties))
        failed = true;
      chunk.m_packedSize = packed[i].size();
    }
  };
  std::vector<std::thread> workers;
  const unsigned count = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(index.m_chunks.size())));
  for (unsigned t = 1; t < count; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  if (failed) return "liblzma could not compress the payload";

  *payload = WritePayloadIndex(index);
  for (const std::vector<std::uint8_t>& chunk : packed) payload->insert(payload->end(), chunk.begin(), chunk.end());
  figures->m_unpackedBytes = index.m_unpackedSize;
  figures->m_payloadBytes = payload->size();
  figures->m_files = static_cast<int>(files.size());
  figures->m_chunks = static_cast<int>(index.m_chunks.size());
  return std::string();
}

}  // namespace

std::string WritePayloadInOrder(const std::string& folder, PayloadOrder order, std::uint32_t chunkSize,
                                unsigned threads, std::vector<std::uint8_t>* payload, PayloadFigures* figures) {
  if (chunkSize == 0 || chunkSize > kMaxChunkSize) return "chunk size out of range";
  std::vector<SourceFile> files;
  const std::string failure = ReadSourceFiles(folder, &files);
  return failure.empty() ? PackInOrder(files, order, chunkSize, threads, payload, figures) : failure;
}

std::string WritePayload(const std::string& folder, std::uint32_t chunkSize, unsigned threads,
                         std::vector<std::uint8_t>* payload, PayloadFigures* figures) {
  if (chunkSize == 0 || chunkSize > kMaxChunkSize) return "chunk size out of range";
  std::vector<SourceFile> files;
  const std::string failure = ReadSourceFiles(folder, &files);
  if (!failure.empty()) return failure;
  // Where the chunks' boundaries fall decides what each chunk can share,
  // and no one order wins on every folder: each is packed, the smallest
  // kept (the first of equals).
  payload->clear();
  for (PayloadOrder order : {PayloadOrder::kByName, PayloadOrder::kByNameDescending, PayloadOrder::kBySize,
                             PayloadOrder::kBySizeDescending}) {
    std::vector<std::uint8_t> candidate;
    PayloadFigures candidateFigures;
    const std::string packed = PackInOrder(files, order, chunkSize, threads, &candidate, &candidateFigures);
    if (!packed.empty()) return packed;
    if (payload->empty() || candidate.size() < payload->size()) {
      *payload = std::move(candidate);
      *figures = candidateFigures;
    }
  }
  return std::string();
}
