#pragma once
// Where the build put the programs that the end-to-end runs start.
#include <windows.h>

#include "framework/String.h"
#include "tests/support/BuildFolder.h"

// The program under test: this build's setup.exe, or another build of the
// same source that TSL_SETUP_UNDER_TEST names (the x86_64 build made with
// the release flags).
inline CString GetBuiltSetupPath() {
  char path[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("TSL_SETUP_UNDER_TEST", path, sizeof path);
  return length > 0 && length < sizeof path ? CString(path) : CString(BuiltFile("\\setup.exe").c_str());
}

// The same program, answering "not elevated" as a standard user's would.
inline CString GetBuiltStandardUserSetupPath() { return BuiltFile("\\standard-user-setup.exe").c_str(); }

// `folder` is a version such as "6.20.1.0", or "noversion".
inline CString GetStandInPath(const CString& folder) {
  return CString(BuiltFile("\\demo\\").c_str()) + folder + "\\TslyCap6.exe";
}

// The same program, as an administrator's process sees the list mutexes
// that another user's application made: CreateMutexA is denied.
inline CString GetBuiltDeniedMutexSetupPath() { return BuiltFile("\\denied-mutex-setup.exe").c_str(); }

// The same program, whose uninstaller waits between the making of its
// temporary copy and its start (tests/e2e/PausedCopyAnswer.cpp).
inline CString GetBuiltPausedCopySetupPath() { return BuiltFile("\\paused-copy-setup.exe").c_str(); }

// "setup.exe" of another vendor's product: a window and nothing else.
inline CString GetOtherVendorSetupPath() { return BuiltFile("\\other-vendor\\setup.exe").c_str(); }
// The same program with half an instance's names: another vendor's that
// calls itself "Tessaly 6", and another product of Corvantis.
inline CString GetSameProductSetupPath() { return BuiltFile("\\same-product\\setup.exe").c_str(); }
inline CString GetSameCompanySetupPath() { return BuiltFile("\\same-company\\setup.exe").c_str(); }

// The planted-library test's library and its control program without the
// hardening.
inline CString GetPlantedLibraryPath() { return BuiltFile("\\planted\\planted.dll").c_str(); }
inline CString GetUnhardenedProgramPath() { return BuiltFile("\\planted\\unhardened.exe").c_str(); }
// The library that a test hooks into a running program to ask its COM
// apartment from the inside.
inline CString GetApartmentProbePath() { return BuiltFile("\\planted\\apartment_probe.dll").c_str(); }

// The same program, told that every volume has room enough.
inline CString GetBuiltRoomySetupPath() { return BuiltFile("\\roomy-setup.exe").c_str(); }
