#pragma once
// How demo_driver speaks: one indented line a statement, and a plain verdict
// when something is not as expected.
#include "framework/String.h"

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Says what was expected and did not happen; false.
bool Fail(const char* what);
// True when the condition holds; says so otherwise.
bool Expect(bool condition, const char* what);
// A multi-line description, indented under the step's text.
void SayBlock(const CString& block);
