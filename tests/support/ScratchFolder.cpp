#include "tests/support/ScratchFolder.h"

#include <chrono>

#include "tests/support/FileBytes.h"

namespace {

// Unique among this process's folders; a folder left by an earlier run of
// the same number is stepped over. Wine hands out the same few process
// numbers run after run, and a removed folder's delayed operations outlive
// it in the registry: the process's start time keeps a later run's folder
// from taking over an earlier one's name, and with it those operations.
std::string NextName(const char* prefix) {
  static const unsigned long s_nStarted = static_cast<unsigned long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count() %
      1000000000);
  static unsigned long s_nCounter = 0;
  return std::string(prefix) + "-" + std::to_string(GetTestProcessNumber()) + "-" + std::to_string(s_nStarted) + "-" +
         std::to_string(++s_nCounter);
}

}  // namespace

CScratchFolder::CScratchFolder(const char* prefix) {
  const std::string temp = GetTestTempFolder();
  if (temp.empty()) return;
  for (int attempt = 0; attempt < 1000 && m_strPath.empty(); ++attempt) {
    const std::string path = temp + kSeparator + NextName(prefix);
    if (MakeNewFolder(path)) m_strPath = path;
  }
}

CScratchFolder::~CScratchFolder() {
  if (IsValid()) RemoveFolderTree(m_strPath);
}

bool CScratchFolder::CopyIn(const std::string& source, const std::string& relative) const {
  const std::string target = PathOf(relative);
  const std::string folder = target.substr(0, target.rfind(kSeparator));
  return MakeFolders(folder) && CopyNewFile(source, target);
}

std::string CScratchFolder::MakeSubfolder(const std::string& relative) const {
  const std::string path = PathOf(relative);
  MakeFolders(path);
  return path;
}
