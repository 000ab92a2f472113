/*
 * Turns a payload index into files on disk: entry names are converted and judged, the chunks put
 * in order, then the files are created and filled by several decoding threads. JudgeEntryNames has
 * to come before UnpackPayload and keep the entries' order, because one number picks the name, the
 * open file and the entry's time. The threads share one UnpackWork on UnpackPayload's stack, claim
 * chunks through its counter and report through its failure field. UnpackPayload decodes alongside
 * them and waits for them before it reads the result.
 */
#include "sfx/PayloadUnpack.h"

#include <new>
#include <utility>

#include "framework/Handles.h"
#include "sfx/ChunkDecoder.h"
#include "sfx/EntryName.h"

namespace {

constexpr DWORD kMaxUnpackThreads = 64;

// Measures first, then converts. Invalid UTF-8 and an empty name both come back as an empty text,
// which JudgeEntryNames refuses.
WideText WideName(const std::vector<char>& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return WideText();
  WideText name(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, &name[0], length) != length)
    return WideText();
  return name;
}

bool MakeParents(const WideText& folder, const WideText& parent) {
  if (parent.empty()) return true;
  // For the parent a\b this makes a, then a\b: when no backslash is left, substr takes the whole
  // text and the loop ends. Folders that exist are accepted because entries can share parents.
  for (size_t at = parent.find(L'\\');; at = parent.find(L'\\', at + 1)) {
    const WideText path = folder + L"\\" + parent.substr(0, at);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (at == WideText::npos) return true;
  }
}

struct VirtualMemoryTraits {
  static void* Invalid() { return nullptr; }
  static void Close(void* block) { VirtualFree(block, 0, MEM_RELEASE); }
};
using UniqueVirtualMemory = UniqueResource<void*, VirtualMemoryTraits>;

// What the decoding threads share: the next chunk to take, and the first
// failure, after which every thread stops.
struct UnpackWork {
  const PayloadIndex* m_index = nullptr;
  const BYTE* m_payload = nullptr;
  const std::vector<UniqueFile>* m_files = nullptr;
  volatile LONG m_nextChunk = 0;
  volatile LONG m_failure = static_cast<LONG>(UnpackFailure::kNone);
};

void Fail(UnpackWork* work, UnpackFailure failure) {
  // Swaps only against kNone, so a later failure cannot overwrite the first.
  InterlockedCompareExchange(&work->m_failure, static_cast<LONG>(failure), static_cast<LONG>(UnpackFailure::kNone));
}

bool WriteAt(HANDLE file, const BYTE* data, DWORD size, unsigned long long offset) {
  // The offset travels with the call, so threads writing to one file do not race on a shared file
  // pointer. Offset 0x100000002 becomes Offset 2 and OffsetHigh 1.
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  return WriteFile(file, data, size, &written, &at) && written == size;
}

DWORD WINAPI DecodeChunks(void* parameter) {
  UnpackWork* work = static_cast<UnpackWork*>(parameter);
  const PayloadIndex& index = *work->m_index;
  const UniqueVirtualMemory buffer(VirtualAlloc(nullptr, index.m_chunkSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  BYTE* out = static_cast<BYTE*>(buffer.Get());
  if (out == nullptr) {
    Fail(work, UnpackFailure::kWrite);
    return 0;
  }
  for (;;) {
    if (work->m_failure != static_cast<LONG>(UnpackFailure::kNone)) return 0;
    // The increment returns the new value, so the first caller gets chunk 0 and no two threads get
    // the same one.
    const LONG chunk = InterlockedIncrement(&work->m_nextChunk) - 1;
    if (static_cast<size_t>(chunk) >= index.m_chunks.size()) return 0;
    if (!DecodeChunk(index, static_cast<size_t>(chunk), work->m_payload, out)) {
      Fail(work, UnpackFailure::kDamaged);
      return 0;
    }
    const bool written = ForEachSegment(index, static_cast<size_t>(chunk), [&](const ChunkSegment& segment) {
      return WriteAt((*work->m_files)[segment.m_entry].Get(), out + segment.m_chunkOffset, segment.m_size,
                     segment.m_entryOffset);
    });
    if (!written) {
      Fail(work, UnpackFailure::kWrite);
      return 0;
    }
  }
}

}  // namespace

bool JudgeEntryNames(const PayloadIndex& index, std::vector<WideText>* names) {
  bool bSetup = false;
  names->clear();
  for (const PayloadEntry& entry : index.m_entries) {
    WideText name = WideName(entry.m_name);
    if (name.empty() || !IsSafeEntryName(name)) return false;
    for (wchar_t& c : name)
      if (c == L'/') c = L'\\';
    // Compares the whole relative path without regard to case: Setup.EXE counts, bin\setup.exe
    // does not.
    if (lstrcmpiW(name.c_str(), L"setup.exe") == 0) bSetup = true;
    names->push_back(name);
  }
  return bSetup;
}

void OrderChunksForDecoding(PayloadIndex* index) {
  std::vector<PayloadChunk>& chunks = index->m_chunks;
  // Few chunks, often in order already: an insertion sort, stable.
  for (size_t i = 1; i < chunks.size(); ++i)
    for (size_t j = i; j > 0 && chunks[j - 1].m_packedSize < chunks[j].m_packedSize; --j)
      std::swap(chunks[j - 1], chunks[j]);
}

DWORD UnpackThreadCount(const PayloadIndex& index, DWORD processors) {
  SIZE_T count = processors;
  if (count > index.m_chunks.size()) count = index.m_chunks.size();
  // With 4 MiB chunks the 32 MiB budget allows 8 threads. A chunk larger than the budget gives 0,
  // which the last line raises to 1.
  const SIZE_T affordable = index.m_chunkSize == 0 ? 1 : kUnpackMemoryBudget / index.m_chunkSize;
  if (count > affordable) count = affordable;
  return count == 0 ? 1 : static_cast<DWORD>(count);
}

UnpackFailure UnpackPayload(const PayloadIndex& index, const BYTE* payload, const std::vector<WideText>& names,
                            const WideText& folder) {
  // Every file made first, each name once (CREATE_NEW: a name twice, in
  // any case, is a damaged payload), so the threads only write.
  std::vector<UniqueFile> files(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!MakeParents(folder, ParentOfEntry(names[i]))) return UnpackFailure::kWrite;
    const WideText path = folder + L"\\" + names[i];
    files[i].Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!files[i]) return GetLastError() == ERROR_FILE_EXISTS ? UnpackFailure::kDamaged : UnpackFailure::kWrite;
  }

  UnpackWork work;
  work.m_index = &index;
  work.m_payload = payload;
  work.m_files = &files;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const DWORD count = UnpackThreadCount(index, system.dwNumberOfProcessors);
  UniqueHandle threads[kMaxUnpackThreads];
  for (DWORD t = 1; t < count && t < kMaxUnpackThreads; ++t)  // one that is not made only takes longer
    threads[t].Reset(CreateThread(nullptr, 64 * 1024, DecodeChunks, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  // The calling thread is the first decoder, hence the loop from 1; it finishes the work even if
  // no other thread could be made.
  DecodeChunks(&work);
  // No return may come before this wait: the threads use `work` and `files`, which live in this
  // frame.
  for (const UniqueHandle& thread : threads)
    if (thread) WaitForSingleObject(thread.Get(), INFINITE);
  if (work.m_failure != static_cast<LONG>(UnpackFailure::kNone)) return static_cast<UnpackFailure>(work.m_failure);

  // Times are set after the last write, since writing would change them again. A time of 0 leaves
  // the file's own.
  for (size_t i = 0; i < files.size(); ++i) {
    const ULONGLONG time = index.m_entries[i].m_fileTime;
    FILETIME written = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    if (time != 0) SetFileTime(files[i].Get(), nullptr, nullptr, &written);
  }
  return UnpackFailure::kNone;
}
