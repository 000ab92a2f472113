#include "sfx/EntryName.h"


namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsDeviceName(const WideText& part) {
  // The device is meant whatever extension follows.
  WideText stem = part.substr(0, part.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = Upper(c);
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" || stem == L"CONOUT$")
    return true;
  return stem.size() == 4 && (stem.substr(0, 3) == L"COM" || stem.substr(0, 3) == L"LPT") && stem[3] >= L'1' &&
         stem[3] <= L'9';
}

bool IsSafePart(const WideText& part) {
  if (part.empty() || part == L"." || part == L"..") return false;
  if (part.back() == L'.' || part.back() == L' ') return false;
  for (wchar_t c : part) {
    if (c < 32) return false;
    switch (c) {
      case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|':
        return false;
      default:
        break;
    }
  }
  return !IsDeviceName(part);
}

}  // namespace

bool IsSafeEntryName(const WideText& name) {
  if (name.empty() || IsSeparator(name[0])) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (!IsSafePart(name.substr(start, end - start))) return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

WideText ParentOfEntry(const WideText& name) {
  const std::size_t last = name.find_last_of(L"\\/");
  if (last == WideText::npos) return WideText();
  WideText parent = name.substr(0, last);
  for (wchar_t& c : parent)
    if (c == L'/') c = L'\\';
  return parent;
}
