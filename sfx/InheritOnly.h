#pragma once
// Starting a program that inherits the handles given and no other of this
// process: Windows Vista and later are told the handle by a list; on XP,
// which has no list, every inheritable handle passes, and the package
// makes no other handle inheritable.
#include <windows.h>

// CreateProcessW with the `count` handles of `handles` inherited (made
// inheritable for the call alone); the other arguments as CreateProcessW
// takes them. False with GetLastError's answer when the program could not
// be started.
bool CreateProcessInheritingOnly(const HANDLE* handles, DWORD count, const wchar_t* program, wchar_t* commandLine,
                                 const wchar_t* folder, const STARTUPINFOW& startup, PROCESS_INFORMATION* started);
