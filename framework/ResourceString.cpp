#include "framework/ResourceString.h"

#include "framework/Mbcs.h"
#include "framework/ResourceLanguage.h"
#include "framework/WinApp.h"

namespace {

// A string-table entry's UTF-16 units, in the module's own memory (no copy:
// the wide string class would bring its code into the program).
struct TableText {
  const WCHAR* units = nullptr;
  int length = 0;
};

// The entry in one language, or empty. The table stores sixteen strings to a
// block, each its length and its units.
TableText StringInLanguage(UINT nID, LanguageId language) {
  const HINSTANCE module = AfxGetResourceHandle();
  const HRSRC block = ::FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA((nID >> 4) + 1), language);
  DWORD size = 0;
  const auto* units = static_cast<const WCHAR*>(AfxLoadResourceBytes(block, &size));
  if (units == nullptr) return TableText();
  const WCHAR* const end = units + size / sizeof(WCHAR);
  for (UINT index = 0; index < (nID & 15); ++index) {
    if (units >= end) return TableText();
    units += 1 + *units;
  }
  if (units >= end || units + 1 + *units > end) return TableText();
  TableText text;
  text.units = units + 1;
  text.length = *units;
  return text;
}

// A string the chosen language lacks is shown in English.
TableText ShownString(UINT nID) {
  TableText text = StringInLanguage(nID, AfxGetResourceLanguage());
  if (text.length == 0 && AfxGetResourceLanguage() != kEnglishLanguage) text = StringInLanguage(nID, kEnglishLanguage);
  return text;
}

CString InSystemCodePage(const TableText& text) {
  CString result;
  if (text.length == 0) return result;
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text.units, text.length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return result;
  char* buffer = result.GetBuffer(bytes);
  const int written = ::WideCharToMultiByte(CP_ACP, 0, text.units, text.length, buffer, bytes, nullptr, nullptr);
  result.ReleaseBuffer(written > 0 ? written : 0);
  return result;
}

}  // namespace

CString AfxLoadString(UINT nID) { return InSystemCodePage(ShownString(nID)); }

CString LoadStringInto(UINT nID, int bufferBytes) {
  CString text = AfxLoadString(nID);
  // A buffer of one byte holds the terminator alone.
  if (bufferBytes < 2) return CString();
  if (text.GetLength() <= bufferBytes - 1) return text;
  // Cut as a buffer would, never in the middle of a double-byte character.
  const char* bytes = text;
  int kept = 0;
  while (kept < text.GetLength()) {
    const int next = kept + CharLengthAt(bytes, text.GetLength(), kept);
    if (next > bufferBytes - 1) break;
    kept = next;
  }
  return text.Left(kept);
}
