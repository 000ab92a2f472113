#include "sfx/LogText.h"

WideText KeepLogTextOnOneLine(const WideText& text) {
  WideText out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r') {
      if (i + 1 >= text.size() || text[i + 1] != L'\n') out += L"\\n";
    } else if (c == L'\n') {
      out += L"\\n";
    } else if (c == L'\t') {
      out += L' ';
    } else if (c < 0x20) {
      out += L'?';
    } else {
      out += c;
    }
  }
  return out;
}

void AppendNumber(WideText& text, unsigned long value, int digits) {
  wchar_t buffer[12];
  int at = 11;
  buffer[at] = L'\0';
  do {
    buffer[--at] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
    --digits;
  } while ((value != 0 || digits > 0) && at > 0);
  text += buffer + at;
}
