#pragma once
// Message boxes of a run that may have nobody at the screen: shown and their
// answer logged, or, in a quiet run ("-quiet"), not shown at all and logged
// with the answer taken in their place.
#include <windows.h>

// title null: the framework's box (the application title, its icon rules);
// otherwise a box of its own with that title and no owner. quietAnswer is the
// button id a quiet run takes. Returns the answer.
int ShowLoggedBox(const char* text, const char* title, UINT style, bool quiet, int quietAnswer);

// The framework's box with a text of the string table, shown and logged
// with its answer: the wizard's boxes, which nobody can answer for.
int ShowLoggedBox(UINT nIDPrompt, UINT style);

// A box that a silent run ("-s") leaves out: its text goes to the log alone.
void LogBoxNotShown(const char* text);
