#include "demo/driver/DemoSay.h"

#include <cstdarg>
#include <cstdio>

void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("  ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  va_end(args);
}

bool Fail(const char* what) {
  Say("NOT AS EXPECTED: %s", what);
  return false;
}

bool Expect(bool condition, const char* what) { return condition || Fail(what); }

void SayBlock(const CString& block) {
  CString indented = block;
  indented.Replace("\n", "\n    ");
  Say("  %s", indented.GetString());
}
