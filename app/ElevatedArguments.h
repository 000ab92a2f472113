#pragma once
// The command line of the setup that a setup without administrator rights
// starts through Windows' elevation prompt, when the person chose "Install
// for All Users": the arguments it was given, and the choices made so far.
#include "framework/String.h"

// The option that marks such a start; the argument after it names the
// folder chosen on the folder page, or is empty when none was chosen.
inline constexpr char kElevatedOption[] = "-elevated";

// argv[1..argc-1] as given, but "-currentuser" and an earlier "-elevated"
// with its argument, then "-allusers" and "-elevated" with chosenFolder;
// each argument quoted as Windows' runtime splits a command line.
CString BuildElevatedArguments(int argc, const char* const* argv, const CString& chosenFolder);

// One argument as the runtime reads it back: unchanged when it holds no
// blank, tab or quote and is not empty; else in quotes, with the
// backslashes before a quote and at the end doubled and each quote
// escaped. A double-byte character's trail byte is no backslash.
CString QuoteArgument(const CString& argument);
