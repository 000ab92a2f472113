#pragma once
// A fresh folder of its own under the temporary folder for one test,
// removed with everything in it when the object goes.
#include <map>
#include <string>

#include "framework/String.h"

class CScratchFolder {
 public:
  CScratchFolder();
  ~CScratchFolder();
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  bool IsValid() const { return !m_strPath.IsEmpty(); }
  const CString& GetPath() const { return m_strPath; }
  // `relative` may name subfolders: "a.setup.exe.d\\prog.exe".
  CString PathOf(const CString& relative) const { return m_strPath + "\\" + relative; }

  // Makes the folders on the way to `relative` and copies `source` there.
  bool CopyIn(const CString& source, const CString& relative) const;

 private:
  CString m_strPath;
};

// Every file and folder below a folder with the bytes of each file, to see
// whether anything was added, removed or changed.
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot TakeSnapshot(const CString& folder);

// Creates the folder and the folders above it that are missing.
bool MakeFolders(const CString& folder);
// Removes a folder and everything in it; true when it is gone.
bool RemoveFolderTree(const CString& folder);
