// Where Windows looks for libraries is narrowed before any other code of
// setup.exe runs, the instance list's static initialisation included. Only
// setup.exe compiles this file. Load-time imports are resolved earlier
// still: setup.exe imports nothing but Windows' known libraries
// (scripts/check-pe.sh), and everything else is loaded through
// CSystemLibrary.
#include "framework/SystemLibrary.h"

namespace {

// 101 is the first priority left to programs: ahead of every constructor
// of default priority.
__attribute__((constructor(101))) void RestrictLibrarySearchFirst() { RestrictLibrarySearch(); }

}  // namespace
