#include "sfx/CommandTail.h"

namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
}  // namespace

const wchar_t* SkipProgramName(const wchar_t* p) {
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && !IsBlank(*p)) ++p;
  }
  while (IsBlank(*p)) ++p;
  return p;
}

std::vector<WideText> SplitArguments(const wchar_t* p) {
  std::vector<WideText> arguments;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == L'\0') return arguments;
    WideText argument;
    bool quoted = false;
    while (*p != L'\0' && (quoted || !IsBlank(*p))) {
      std::size_t backslashes = 0;
      while (*p == L'\\') {
        ++backslashes;
        ++p;
      }
      if (*p == L'"') {
        argument += WideText(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument += L'"';
          ++p;
        } else if (quoted && p[1] == L'"') {
          // A doubled quote inside quotes is one quote.
          argument += L'"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        argument += WideText(backslashes, L'\\');
        if (*p != L'\0' && (quoted || !IsBlank(*p))) argument += *p++;
      }
    }
    arguments.push_back(argument);
  }
}

namespace {

bool EqualsAsciiNoCase(const WideText& argument, const wchar_t* option) {
  size_t i = 0;
  for (; option[i] != L'\0'; ++i) {
    if (i >= argument.size()) return false;
    wchar_t c = argument[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != option[i]) return false;
  }
  return i == argument.size();
}

}  // namespace

bool HasSilentArgument(const std::vector<WideText>& arguments) {
  for (const WideText& argument : arguments)
    if (EqualsAsciiNoCase(argument, L"-s") || EqualsAsciiNoCase(argument, L"-quiet")) return true;
  return false;
}

WideText FindLogArgument(const std::vector<WideText>& arguments) {
  WideText path;
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    if (EqualsAsciiNoCase(arguments[i], L"-log")) path = arguments[i + 1];
  return path;
}
