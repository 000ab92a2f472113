#pragma once
// The package's own command line, handed on to setup.exe as it came.
#include "sfx/WideText.h"
#include <vector>

// What follows the program name (the runtime's rule for it: up to the
// closing quote when it starts with one, else up to the first blank or
// tab), without the blanks before it.
const wchar_t* SkipProgramName(const wchar_t* commandLine);

// The arguments of a command line tail as the C runtime splits them
// (backslashes before quotes, quoted blanks, "" inside quotes).
std::vector<WideText> SplitArguments(const wchar_t* tail);

// setup.exe's rule for a silent run: an argument "-s" or "-quiet" in any
// case. The package then shows none of its own messages either.
bool HasSilentArgument(const std::vector<WideText>& arguments);

// The file after the last "-log" (any case) that has one, as setup.exe reads
// it; empty without one. The package logs its own steps there too.
WideText FindLogArgument(const std::vector<WideText>& arguments);
