#pragma once
// Whether a process image may be a running instance: the application
// "TslyCap6.exe", or this program under one of the names it runs by. A
// list entry can outlive its process and its id pass to an unrelated
// program; that program's image carries none of these names.
#include "framework/String.h"

// `imagePath` is the image of the process looked at (a drive or a device
// path); `ownImagePath` the image of the running program.
bool IsInstanceImageName(const CString& imagePath, const CString& ownImagePath);
