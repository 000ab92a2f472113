#pragma once
// The text of one of the package's own run-log lines, kept on its line as
// setup keeps its own (core/LogFormat.cpp): a line break, alone or as
// CR LF, becomes "\n", a tab a blank, every other control character "?".
// A file name or a message that holds one can then neither split a line
// nor make one that looks like another stage's.
#include "sfx/WideText.h"

WideText KeepLogTextOnOneLine(const WideText& text);

// `value` in decimal, with leading zeros up to `digits` digits.
void AppendNumber(WideText& text, unsigned long value, int digits);
