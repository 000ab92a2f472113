#pragma once
// Whether the program runs on 64-bit Windows: a 32-bit build asks Windows
// (false where Windows lacks the question); the 64-bit build always is.
#include <windows.h>

bool IsWow64();

// Tests answer in place of the system, to see both kinds of Windows on one
// machine; null gives the system's answer back.
using Wow64Answer = bool (*)();
void SetWow64Answer(Wow64Answer answer);

// The 32-bit build's question, open to tests: what `isWow64Process` (null
// where Windows lacks it) says of the current process.
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
bool AskIsWow64Process(IsWow64ProcessFn isWow64Process);

// The entry that the start-up found in kernel32 (null where Windows lacks
// it); the 32-bit build asks it.
IsWow64ProcessFn IsWow64ProcessEntry();
