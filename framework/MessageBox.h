#pragma once
// Message boxes of the program: titled with the application title (string
// 57344 of the resource module), owned by the main window when there is one.
// Without an icon of its own, an OK box shows the exclamation mark and a
// Yes/No or Yes/No/Cancel box the question mark. Both return the id of the
// button pressed (0 when the box could not be shown).
#include <windows.h>

int AfxMessageBox(const char* lpszText, UINT nType = MB_OK);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);
