#pragma once
// A fresh folder tree under the temporary folder for one removal test, with
// the few file operations the tests need; paths past the Windows limit are
// reached as tests/support/FileBytes.h reaches them.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidePath.h"

inline DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(WidePathOf(path).c_str()); }

// A scratch folder with the chores of the removal tests: files made on their
// folders' way, install logs naming the tree, and paths of an exact length.
class CTempTree {
 public:
  CTempTree() : m_folder("removal") {}

  bool IsValid() const { return m_folder.IsValid(); }
  const std::string& Root() const { return m_folder.Path(); }
  std::string PathOf(const std::string& relative) const { return m_folder.PathOf(relative); }
  bool Exists(const std::string& relative) const { return PathExists(PathOf(relative)); }

  // Makes the folders on the way, then the file.
  bool MakeFile(const std::string& relative, const std::string& text = "content") const {
    const size_t slash = relative.rfind('\\');
    if (slash != std::string::npos && !MakeFolders(relative.substr(0, slash))) return false;
    return WriteFileBytes(PathOf(relative), text);
  }
  bool MakeFolders(const std::string& relative) const { return ::MakeFolders(PathOf(relative)); }

  // Lines as the install run writes them, each ending in CR LF. "{T}"
  // stands for the tree's own path.
  std::string WriteLog(const std::vector<std::string>& lines, const std::string& name = "TslUnInst.log") const {
    std::string text;
    for (std::string line : lines) {
      for (size_t at = line.find("{T}"); at != std::string::npos; at = line.find("{T}", at + Root().size()))
        line.replace(at, 3, Root());
      text += line + "\r\n";
    }
    return WriteFileBytes(PathOf(name), text) ? PathOf(name) : std::string();
  }

  // A chain of new folders below the root whose path is exactly `length`
  // bytes long; its path, or empty when it could not be made.
  std::string MakeFolderOfLength(size_t length) const {
    std::string path = Root();
    for (char letter = 'a'; path.size() < length; ++letter) {
      const size_t remaining = length - path.size();  // the "\" included
      if (remaining < 2) return std::string();
      size_t segment = remaining - 1;
      if (segment > 100) segment = remaining - 101 == 1 ? 99 : 100;  // never leave a lone byte
      path += "\\" + std::string(segment, letter);
      if (!::MakeFolders(path)) return std::string();
    }
    return path.size() == length ? path : std::string();
  }

 private:
  CScratchFolder m_folder;
};
