#include "core/WindowsFamily.h"

#include <windows.h>

namespace {

// GetVersion sets its high bit on the Windows 9x family alone, whatever
// version number a compatibility layer reports.
bool AskSystem() { return (GetVersion() & 0x80000000u) != 0; }

Windows9xAnswer g_answer = nullptr;

}  // namespace

bool IsWindows9x() { return g_answer != nullptr ? g_answer() : AskSystem(); }

void SetWindows9xAnswer(Windows9xAnswer answer) { g_answer = answer; }
