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
