#include "tests/support/BuildFolder.h"

std::string BuiltFile(const char* relative) { return std::string(TSL_WIN_BUILD_DIR) + relative; }
