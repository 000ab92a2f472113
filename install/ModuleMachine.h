#pragma once
// Whether a library mapped as a data file (LOAD_LIBRARY_AS_DATAFILE) is
// built for the machine type of the running program, so that the program
// could load and run it.
#include <windows.h>

bool IsForThisProgramsMachine(HMODULE dataFileModule);
