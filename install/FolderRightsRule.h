#pragma once
// Program Files lets only administrators and SYSTEM change what lies in it;
// users may read and run. An installation for all users elsewhere would
// keep the permissions of wherever it went, often ones that let every
// signed-in user change its programs and its install log, which
// administrators later run and replay. Such a folder is given Program
// Files' permissions instead.
#include <vector>

#include "framework/String.h"

// True for an installation for all users whose folder, a plain local path
// below a drive's root, lies neither in nor below any of the Program Files
// folders. A drive's root, a share and any other form are never changed.
bool NeedsProgramFilesRights(bool allUsers, const char* installDir, const std::vector<CString>& programFilesDirs);
