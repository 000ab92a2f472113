// The test programs install the program's code page as setup.exe's entry
// does, so that the lead-byte test follows Windows' ANSI code page: a
// single-byte one in the ordinary run, 932 in the code page pass.
#include "framework/ResourceLanguage.h"
#include "framework/WinApp.h"

namespace {

const bool g_bCodePageInstalled = (AfxInstallSystemCodePage(), AfxChooseResourceLanguage(), true);

}  // namespace
