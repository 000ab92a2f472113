#pragma once
// Where the build put the programs that the end-to-end runs start.
#include <windows.h>

#include "framework/String.h"

// The program under test: this build's setup.exe, or another build of the
// same source that TSL_SETUP_UNDER_TEST names (the x86_64 build made with
// the release flags).
inline CString GetBuiltSetupPath() {
  char path[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("TSL_SETUP_UNDER_TEST", path, sizeof path);
  return length > 0 && length < sizeof path ? CString(path) : CString(TSL_WIN_BUILD_DIR "\\setup.exe");
}

// The same program, answering "not elevated" as a standard user's would.
inline CString GetBuiltStandardUserSetupPath() { return TSL_WIN_BUILD_DIR "\\standard-user-setup.exe"; }

// `folder` is a version such as "6.20.1.0", or "noversion".
inline CString GetStandInPath(const CString& folder) {
  return CString(TSL_WIN_BUILD_DIR "\\demo\\") + folder + "\\TslyCap6.exe";
}

// The planted-library test's library and its control program without the
// hardening.
inline CString GetPlantedLibraryPath() { return TSL_WIN_BUILD_DIR "\\planted\\planted.dll"; }
inline CString GetUnhardenedProgramPath() { return TSL_WIN_BUILD_DIR "\\planted\\unhardened.exe"; }
// The library that a test hooks into a running program to ask its COM
// apartment from the inside.
inline CString GetApartmentProbePath() { return TSL_WIN_BUILD_DIR "\\planted\\apartment_probe.dll"; }
