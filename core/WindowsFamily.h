#pragma once
// Which family of Windows runs the program: only Windows 95, 98 and Me carry
// out the "rename" section of WININIT.INI at their start; the NT family never
// reads it.

bool IsWindows9x();

// Tests answer in place of the system, to see both families on one machine;
// null gives the system's answer back.
using Windows9xAnswer = bool (*)();
void SetWindows9xAnswer(Windows9xAnswer answer);
