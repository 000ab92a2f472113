// Whether copying a payload's files on several threads at once saves wall
// time: the same files copied with CopyFileA by 1, 2, 4 and 8 threads (or the
// counts given), in alternating order, each run into a fresh folder tree that
// is made beforehand and removed afterwards, both untimed. Each thread takes
// the next file not yet taken, so a slow file holds up only its own thread.
//
//   copy_threads.exe <setup folder> <work folder> <runs> [place] [thread counts...]
//
// With "place", each file is placed by the payload transfer's own routine for
// a file that has no earlier version (install/FilePlacement.h, PlaceNewFile:
// its look-ups, the copy and the Mark of the Web's removal) in place of a
// bare CopyFileA.
//
// Prints one line per run, "copy <threads> <seconds>", and a table of
// medians with their ranges.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "install/FilePlacement.h"

namespace {

struct Payload {
  std::vector<std::string> folders;  // relative, parents first
  std::vector<std::string> files;    // relative
};

void ListTree(const std::string& root, const std::string& relative, Payload& payload) {
  WIN32_FIND_DATAA entry;
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!search) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      payload.folders.push_back(path);
      ListTree(root, path, payload);
    } else {
      payload.files.push_back(path);
    }
  } while (FindNextFileA(search.Get(), &entry));
}

struct CopyWork {
  const std::string* from;
  const std::string* to;
  const std::vector<std::string>* files;
  bool place;
  volatile LONG next;
  volatile LONG failed;
};

DWORD WINAPI CopyFiles(void* parameter) {
  auto* work = static_cast<CopyWork*>(parameter);
  for (;;) {
    const LONG i = InterlockedIncrement(&work->next) - 1;
    if (i >= static_cast<LONG>(work->files->size())) return 0;
    const std::string& name = (*work->files)[i];
    const std::string source = *work->from + "\\" + name, target = *work->to + "\\" + name;
    const bool copied = work->place ? PlaceNewFile(source.c_str(), target.c_str()) == NewFilePlacement::kPlaced
                                    : CopyFileA(source.c_str(), target.c_str(), FALSE) != FALSE;
    if (!copied) InterlockedIncrement(&work->failed);
  }
}

double CopyOnThreads(const std::string& from, const std::string& to, const Payload& payload, int threads, bool place,
                     LONG* failed) {
  CreateDirectoryA(to.c_str(), nullptr);
  for (const std::string& folder : payload.folders) CreateDirectoryA((to + "\\" + folder).c_str(), nullptr);
  CopyWork work = {&from, &to, &payload.files, place, 0, 0};
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  std::vector<UniqueHandle> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(CreateThread(nullptr, 0, CopyFiles, &work, 0, nullptr));
  CopyFiles(&work);
  for (const UniqueHandle& helper : helpers)
    if (helper) WaitForSingleObject(helper.Get(), INFINITE);
  QueryPerformanceCounter(&end);
  *failed = work.failed;
  return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void RemoveTree(const std::string& root, const Payload& payload) {
  for (const std::string& file : payload.files) DeleteFileA((root + "\\" + file).c_str());
  for (auto folder = payload.folders.rbegin(); folder != payload.folders.rend(); ++folder)
    RemoveDirectoryA((root + "\\" + *folder).c_str());
  RemoveDirectoryA(root.c_str());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: copy_threads <setup folder> <work folder> <runs> [thread counts...]\n");
    return 2;
  }
  const std::string from = argv[1], work = argv[2];
  const int runs = std::max(1, std::atoi(argv[3]));
  int first = 4;
  const bool place = argc > first && std::string(argv[first]) == "place";
  if (place) ++first;
  std::vector<int> counts;
  for (int i = first; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
  if (counts.empty()) counts = {1, 2, 4, 8};

  Payload payload;
  ListTree(from, "", payload);
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string to = work + "\\copied";
  RemoveTree(to, payload);
  // One untimed copy first, so that every timed run finds the sources in
  // the page cache alike.
  LONG failed = 0;
  CopyOnThreads(from, to, payload, 1, place, &failed);
  RemoveTree(to, payload);

  std::vector<std::vector<double>> seconds(counts.size());
  for (int run = 0; run < runs; ++run) {
    for (size_t k = 0; k < counts.size(); ++k) {
      // Forwards in one run, backwards in the next.
      const size_t c = run % 2 == 0 ? k : counts.size() - 1 - k;
      const double s = CopyOnThreads(from, to, payload, counts[c], place, &failed);
      RemoveTree(to, payload);
      if (failed != 0) std::fprintf(stderr, "%ld copies failed with %d threads\n", failed, counts[c]);
      std::printf("copy %d %.4f\n", counts[c], s);
      seconds[c].push_back(s);
    }
  }
  std::printf("%zu files in %zu folders, %s, %d alternating runs each\n", payload.files.size(), payload.folders.size(),
              place ? "placed as the payload transfer places a new file" : "CopyFileA", runs);
  const double single = Median(seconds[0]);
  for (size_t c = 0; c < counts.size(); ++c)
    std::printf("  %d thread(s): median %.3f s (%.3f - %.3f), %.2fx the first count\n", counts[c], Median(seconds[c]),
                *std::min_element(seconds[c].begin(), seconds[c].end()),
                *std::max_element(seconds[c].begin(), seconds[c].end()), Median(seconds[c]) / single);
  return 0;
}
