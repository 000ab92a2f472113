#pragma once
// Whether setup can write where it is to install, asked before anything is
// changed: a file made in the install folder and deleted again, or, where
// that folder does not exist yet, in the nearest folder above it, where the
// install run would make it. A read-only drive, a folder the user may not
// write, or a file in the way of the path shows here rather than as a
// half-made installation.
#include "framework/String.h"

struct FolderWriteProbe {
  CString m_strFolder;         // where the probe was made, or what stood in its way
  unsigned long m_nError = 0;  // 0: the folder can be written; else the Windows error

  bool CanWrite() const { return m_nError == 0; }
};

FolderWriteProbe ProbeFolderWrite(const char* installDir);
