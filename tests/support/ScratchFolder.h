#pragma once
// A fresh folder of its own under the temporary folder for one test, removed
// with everything in it (read-only files too) when the object goes.
#include <string>

#include "framework/String.h"

class CScratchFolder {
 public:
  // `prefix` starts the folder's name, to tell whose folder a leftover was.
  explicit CScratchFolder(const char* prefix = "tsl-test");
  ~CScratchFolder();
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  bool IsValid() const { return !m_strPath.empty(); }
  const std::string& Path() const { return m_strPath; }
  // The same path for callers that work in the product's string type.
  CString GetPath() const { return CString(m_strPath); }
  // `relative` may name subfolders, with the system's separator.
  std::string PathOf(const std::string& relative) const { return m_strPath + kSeparator + relative; }
  CString GetPathOf(const CString& relative) const { return CString(PathOf(relative.Str())); }

  // Makes the subfolder and the folders on the way; its path.
  std::string MakeSubfolder(const std::string& relative) const;
  // Makes the folders on the way to `relative` and copies `source` there.
  bool CopyIn(const std::string& source, const std::string& relative) const;
  bool CopyIn(const CString& source, const CString& relative) const { return CopyIn(source.Str(), relative.Str()); }

#ifdef _WIN32
  static constexpr char kSeparator = '\\';
#else
  static constexpr char kSeparator = '/';
#endif

 private:
  std::string m_strPath;
};
