#pragma once
#include <string>

// The win64 build folder as its Windows programs see it ("Z:\...\win64"),
// followed by `relative` ("\\setup.exe", say). The folder is compiled into
// one source file only, so that the tests' other objects are the same in
// every clone and come from the compiler cache.
std::string BuiltFile(const char* relative);
