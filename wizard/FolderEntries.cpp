#include "wizard/FolderEntries.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "framework/Handles.h"

int CountFolderEntries(const char* folder) {
  char pattern[MAX_PATH];
  const int length = std::snprintf(pattern, sizeof pattern, "%s\\%s", folder, "*");
  if (length < 0 || length >= static_cast<int>(sizeof pattern)) return 0;
  WIN32_FIND_DATAA found;
  UniqueFind search(::FindFirstFileA(pattern, &found));
  if (!search) return 0;
  int count = 0;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) ++count;
  } while (::FindNextFileA(search.Get(), &found));
  return count;
}
