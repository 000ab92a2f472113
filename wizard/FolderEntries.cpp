#include "wizard/FolderEntries.h"

#include <windows.h>

#include <cstring>

#include "framework/Handles.h"

int CountFolderEntries(const char* folder) {
  char pattern[MAX_PATH];
  const size_t length = std::strlen(folder);
  // The folder, "\" and "*" must fit with the terminator; a longer one is not searched.
  if (length + 3 > sizeof pattern) return 0;
  std::memcpy(pattern, folder, length);
  std::memcpy(pattern + length, "\\*", 3);
  WIN32_FIND_DATAA found;
  UniqueFind search(::FindFirstFileA(pattern, &found));
  if (!search) return 0;
  int count = 0;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) ++count;
  } while (::FindNextFileA(search.Get(), &found));
  return count;
}
