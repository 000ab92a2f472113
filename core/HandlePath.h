#pragma once
// Where an open handle really is: the path Windows gives the file or folder
// it is open on, every link on the way resolved. Windows Vista and later;
// on Windows XP the calls are missing and the answers say so.
#include <windows.h>

#include <string>

// Whether this Windows has the handle calls (GetFinalPathNameByHandleW,
// SetFileInformationByHandle, CompareStringOrdinal).
bool HasHandlePathCalls();

// "\\?\C:\..." without a trailing backslash; empty when it cannot be told.
std::wstring GetHandlePath(HANDLE handle);

// `path` lies strictly below `folder`, as the file system compares names.
bool LiesBelowPath(const std::wstring& folder, const std::wstring& path);

// The two name the same, as the file system compares names.
bool IsSamePath(const std::wstring& a, const std::wstring& b);

// SetFileInformationByHandle, or false when this Windows lacks it.
bool SetFileInformationThroughHandle(HANDLE handle, int informationClass, void* information, DWORD size);
