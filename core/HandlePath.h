#pragma once
// Where an open handle really is: the path Windows gives the file or folder
// it is open on, every link on the way resolved. Windows Vista and later;
// on Windows XP the calls are missing and the answers say so.
#include <windows.h>

#include <vector>

// UTF-16 text without a terminator (a vector, not a wide string class, to
// keep the shipped program small).
using WidePath = std::vector<WCHAR>;

// Whether this Windows has the handle calls (GetFinalPathNameByHandleW,
// Get/SetFileInformationByHandle(Ex), CompareStringOrdinal).
bool HasHandlePathCalls();

// "\\?\C:\..." without a trailing backslash; false when it cannot be told.
bool GetHandlePath(HANDLE handle, WidePath& path);

// `path` lies strictly below `folder`, as the file system compares names.
bool LiesBelowPath(const WidePath& folder, const WidePath& path);

// SetFileInformationByHandle, or false when this Windows lacks it.
bool SetFileInformationThroughHandle(HANDLE handle, int informationClass, void* information, DWORD size);

// The attributes of the file or folder open on `handle`. Unlike
// GetFileInformationByHandle it does not ask the volume's serial number,
// which costs a file system query of its own per call.
bool GetAttributesThroughHandle(HANDLE handle, DWORD& attributes);
