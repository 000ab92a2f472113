#include "install/LibraryProbe.h"

#include <windows.h>

#include "framework/Handles.h"
#include "install/ModuleMachine.h"

bool IsLibraryOnMachine(const CString& sourceDir, const CString& libraryName) {
  // The setup folder is the program's own folder, first in the search order:
  // the payload's copy steps aside so that only the machine's can be found.
  const bool hasSeparator = sourceDir.EndsWith('\\') || sourceDir.EndsWith('/');
  const CString payloadCopy = sourceDir + (hasSeparator ? "" : "\\") + libraryName;
  const CString asideName = payloadCopy + ".toinst";
  MoveFileA(payloadCopy, asideName);
  // Looked for where a program finds its libraries: the program's folder,
  // the current one, the system and Windows folders, PATH. The setup
  // program's own library search is narrowed to the system folder, so the
  // search is asked for by itself, and the file found is mapped as data
  // only: none of the library's code runs in the setup process.
  char found[MAX_PATH] = "";
  const DWORD length = SearchPathA(nullptr, libraryName, ".dll", sizeof found, found, nullptr);
  UniqueModule library;
  if (length > 0 && length < sizeof found) library.Reset(LoadLibraryExA(found, nullptr, LOAD_LIBRARY_AS_DATAFILE));
  MoveFileA(asideName, payloadCopy);
  // One of another machine type (a 64-bit library of that name on the path)
  // could not be loaded here. A library that lacks one of its own
  // dependencies still counts: finding that out would mean running it.
  return library.IsValid() && IsForThisProgramsMachine(library.Get());
}
