#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

std::string GetTestTempFolder() {
  std::error_code error;
  std::string folder = fs::temp_directory_path(error).string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return error ? std::string() : folder;
}

bool MakeNewFolder(const std::string& folder) {
  std::error_code error;
  if (!fs::create_directory(folder, error)) return false;
  // Only this test's user may look in, as with mkdtemp.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return true;
}

bool MakeFolders(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return fs::is_directory(folder, error);
}

bool RemoveFolderTree(const std::string& folder) {
  std::error_code error;
  // A folder without write permission keeps its files from being removed.
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_directory(error)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  error.clear();
  fs::remove_all(folder, error);
  return !fs::exists(fs::symlink_status(folder, error));
}

bool PathExists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool WriteLargeFile(const std::string& path, unsigned long long size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::vector<char> piece(4 << 20, 'T');
  while (out && size > 0) {
    const size_t chunk = size < piece.size() ? static_cast<size_t>(size) : piece.size();
    out.write(piece.data(), static_cast<std::streamsize>(chunk));
    size -= chunk;
  }
  return static_cast<bool>(out.flush());
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool CopyNewFile(const std::string& source, const std::string& target) {
  std::error_code error;
  return fs::copy_file(source, target, fs::copy_options::none, error);
}

unsigned long GetTestProcessNumber() { return static_cast<unsigned long>(getpid()); }
