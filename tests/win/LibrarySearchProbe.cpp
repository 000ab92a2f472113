// A program whose first static object of default priority loads
// probe_library.dll, which lies beside it, by its bare name: as the
// instance list's static initialisation in setup.exe is the first code that
// may load a library. The exit status says whether the load took the
// library from beside the program: 10 loaded, 20 not loaded.
#include <windows.h>

namespace {

struct CFirstLoad {
  CFirstLoad() : m_bLoaded(LoadLibraryA("probe_library.dll") != nullptr) {}
  bool m_bLoaded;
};

const CFirstLoad g_firstLoad;

}  // namespace

int main() { return g_firstLoad.m_bLoaded ? 10 : 20; }
