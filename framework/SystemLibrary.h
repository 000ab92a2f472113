#pragma once
// A library of Windows' system folder, loaded at run time by its full path:
// a file of the same name beside the program or in the current folder is
// never taken in its place. Freed when the object goes.
#include <windows.h>

#include "framework/Handles.h"

class CSystemLibrary {
 public:
  // `name` is the file name alone, such as "version.dll".
  explicit CSystemLibrary(const char* name);

  bool IsLoaded() const { return m_module.IsValid(); }
  HMODULE Get() const { return m_module.Get(); }

  // The export as the function type it has; null when the library or the
  // export is missing.
  template <class Function>
  Function GetEntry(const char* exportName) const {
    if (!m_module) return nullptr;
    // The lookup's generic FARPROC becomes the export's real type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), exportName)));
  }

 private:
  UniqueModule m_module;
};

// Where Windows looks for libraries from now on: its system folder alone
// where Windows can be told so, else no longer the current folder. Run
// before anything else of the program.
void RestrictLibrarySearch();
