#pragma once
// The package's payload (sfx/PayloadFormat.h) made from a folder: its files
// in the order of those tried that packs best, the branch
// filter on Windows programs, the stream cut into chunks that liblzma
// compresses on as many threads as given. Each chunk is compressed on its
// own, so the bytes are the same whatever the number of threads.
#include <cstdint>
#include <string>
#include <vector>

struct PayloadFigures {
  std::uint64_t m_unpackedBytes = 0;
  std::uint64_t m_payloadBytes = 0;
  int m_files = 0;
  int m_chunks = 0;
};

// The default chunk: large enough to pack like a solid archive of a few
// megabytes, small enough for one per core in the stub's memory.
constexpr std::uint32_t kDefaultChunkSize = 8u << 20;

// The files of a folder as the payload names them: relative, "\" between
// parts, sorted.
std::vector<std::string> ListSetupFiles(const std::string& folder);

// What the branch filter makes of a file: nothing, or a Windows program or
// library for x86 or for x64, whose code passes the filter in that form.
enum class ProgramKind { kNone, kX86, kX64 };
ProgramKind ProgramKindOf(const std::vector<std::uint8_t>& bytes);

// The orders the payload's files may come in: programs first, then by
// extension; within that by name or by size, either way up.
enum class PayloadOrder { kByName, kByNameDescending, kBySize, kBySizeDescending };

// The payload of every file of `folder` in `order`. An empty result means
// done; otherwise what failed.
std::string WritePayloadInOrder(const std::string& folder, PayloadOrder order, std::uint32_t chunkSize,
                                unsigned threads, std::vector<std::uint8_t>* payload, PayloadFigures* figures);

// The smallest of the payloads in each order (the first of equals).
std::string WritePayload(const std::string& folder, std::uint32_t chunkSize, unsigned threads,
                         std::vector<std::uint8_t>* payload, PayloadFigures* figures);
