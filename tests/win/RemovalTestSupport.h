#pragma once
// A fresh folder tree under the temporary folder for one removal test, with
// the few file operations the tests need. Paths past the Windows limit are
// made and cleared through the "\\?\" form of the wide calls.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

inline std::wstring ToLongPathForm(const std::string& path) {
  std::wstring wide = L"\\\\?\\";
  for (char ch : path) wide += static_cast<wchar_t>(static_cast<unsigned char>(ch));
  return wide;
}

inline bool PathExists(const std::string& path) {
  return GetFileAttributesW(ToLongPathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(ToLongPathForm(path).c_str()); }

inline bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(ToLongPathForm(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

inline bool MakeFileWithText(const std::string& path, const std::string& text) {
  UniqueFile file(CreateFileW(ToLongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// Everything below and including the folder, whatever its attributes.
inline void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAW match;
  UniqueFind search(FindFirstFileW(ToLongPathForm(folder + "\\*").c_str(), &match));
  if (search) {
    do {
      std::string name;
      for (const wchar_t* p = match.cFileName; *p; ++p) name += static_cast<char>(*p);
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      SetFileAttributesW(ToLongPathForm(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(ToLongPathForm(path).c_str());
    } while (FindNextFileW(search.Get(), &match));
  }
  search.Reset();
  RemoveDirectoryW(ToLongPathForm(folder).c_str());
}

class CTempTree {
 public:
  CTempTree() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string base(temp);
    if (!base.empty() && base.back() == '\\') base.pop_back();
    for (int attempt = 0; attempt < 1000 && m_strRoot.empty(); ++attempt) {
      const std::string candidate =
          base + "\\removal-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) m_strRoot = candidate;
    }
  }
  ~CTempTree() {
    if (!m_strRoot.empty()) RemoveTree(m_strRoot);
  }
  CTempTree(const CTempTree&) = delete;
  CTempTree& operator=(const CTempTree&) = delete;

  bool IsValid() const { return !m_strRoot.empty(); }
  const std::string& Root() const { return m_strRoot; }
  std::string PathOf(const std::string& relative) const { return m_strRoot + "\\" + relative; }
  bool Exists(const std::string& relative) const { return PathExists(PathOf(relative)); }

  // Makes the folders on the way, then the file.
  bool MakeFile(const std::string& relative, const std::string& text = "content") const {
    const size_t slash = relative.rfind('\\');
    if (slash != std::string::npos && !MakeFolders(relative.substr(0, slash))) return false;
    return MakeFileWithText(PathOf(relative), text);
  }
  bool MakeFolders(const std::string& relative) const {
    for (size_t slash = relative.find('\\'); slash != std::string::npos; slash = relative.find('\\', slash + 1))
      if (!MakeFolder(PathOf(relative.substr(0, slash)))) return false;
    return MakeFolder(PathOf(relative));
  }

  // Lines as the install run writes them, each ending in CR LF. "{T}"
  // stands for the tree's own path.
  std::string WriteLog(const std::vector<std::string>& lines, const std::string& name = "TslUnInst.log") const {
    std::string text;
    for (std::string line : lines) {
      for (size_t at = line.find("{T}"); at != std::string::npos; at = line.find("{T}", at + m_strRoot.size()))
        line.replace(at, 3, m_strRoot);
      text += line + "\r\n";
    }
    return MakeFileWithText(PathOf(name), text) ? PathOf(name) : std::string();
  }

  // A chain of new folders below the root whose path is exactly `length`
  // bytes long; its path, or empty when it could not be made.
  std::string MakeFolderOfLength(size_t length) const {
    std::string path = m_strRoot;
    for (char letter = 'a'; path.size() < length; ++letter) {
      const size_t remaining = length - path.size();  // the "\" included
      if (remaining < 2) return std::string();
      size_t segment = remaining - 1;
      if (segment > 100) segment = remaining - 101 == 1 ? 99 : 100;  // never leave a lone byte
      path += "\\" + std::string(segment, letter);
      if (!MakeFolder(path)) return std::string();
    }
    return path.size() == length ? path : std::string();
  }

 private:
  std::string m_strRoot;
};
