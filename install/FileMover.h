#pragma once
// Moves a payload file into place on its own volume (never across volumes,
// which would be a copy under another name) and gives it the access list
// that its new folder passes on to a new file, as a copy gets it: a file
// moved out of the package's protected unpack folder would otherwise be
// readable by administrators and SYSTEM alone.
#include <windows.h>

#include <vector>

#include "framework/String.h"

class CFileMover {
 public:
  // True when the source is at `to` with its new folder's permissions;
  // false with the source where it was (or, where even the way back fails,
  // gone), for a copy to take over.
  bool Move(const char* source, const char* to, bool bReplace);

 private:
  bool TakeInheritedPermissions(const char* path);

  // The first file moved into a folder has Windows work out what the folder
  // passes on; the files after it in that folder get the same list (all
  // come from the one unpack folder, made by the one package process, so
  // the owner that an inherited "creator owner" entry stands for is the
  // same). Working it out again costs as much as a small file's copy.
  CString m_strFolder;
  std::vector<BYTE> m_descriptor;
};
