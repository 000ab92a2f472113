/*
 * Walks a folder tree and pairs each regular file's list name with its real path; a folder that
 * cannot be opened gives an empty list.
 */
#include "tools/tslpack/FolderFiles.h"

#include <algorithm>

namespace fs = std::filesystem;

std::vector<FolderFile> ListFolderFiles(const std::string& folder) {
  std::vector<FolderFile> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    std::string name = it->path().lexically_relative(folder).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    files.push_back({name, it->path()});
  }
  // Compared byte by byte, so "Z.dll" comes before "a.dll".
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.m_strName < b.m_strName; });
  return files;
}
