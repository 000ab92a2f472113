#pragma once
// Where the build put the programs that the end-to-end runs start.
#include "framework/String.h"

inline CString GetBuiltSetupPath() { return TSL_WIN_BUILD_DIR "\\setup.exe"; }

// The same program, answering "not elevated" as a standard user's would.
inline CString GetBuiltStandardUserSetupPath() { return TSL_WIN_BUILD_DIR "\\standard-user-setup.exe"; }

// `folder` is a version such as "6.20.1.0", or "noversion".
inline CString GetStandInPath(const CString& folder) {
  return CString(TSL_WIN_BUILD_DIR "\\demo\\") + folder + "\\TslyCap6.exe";
}
