#include "framework/ResourceString.h"

#include <string>

#include "framework/Mbcs.h"
#include "framework/ResourceLanguage.h"
#include "framework/WinApp.h"

namespace {

// The UTF-16 text of a string-table entry in one language, or empty. The
// table stores sixteen strings to a block, each its length and its units.
std::wstring StringInLanguage(UINT nID, LanguageId language) {
  const HINSTANCE module = AfxGetResourceHandle();
  const HRSRC block = ::FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA((nID >> 4) + 1), language);
  DWORD size = 0;
  const auto* units = static_cast<const WCHAR*>(AfxLoadResourceBytes(block, &size));
  if (units == nullptr) return std::wstring();
  const WCHAR* const end = units + size / sizeof(WCHAR);
  for (UINT index = 0; index < (nID & 15); ++index) {
    if (units >= end) return std::wstring();
    units += 1 + *units;
  }
  if (units >= end || units + 1 + *units > end) return std::wstring();
  return std::wstring(units + 1, *units);
}

// A string the chosen language lacks is shown in English.
std::wstring ShownString(UINT nID) {
  std::wstring text = StringInLanguage(nID, AfxGetResourceLanguage());
  if (text.empty() && AfxGetResourceLanguage() != kEnglishLanguage) text = StringInLanguage(nID, kEnglishLanguage);
  return text;
}

CString InSystemCodePage(const std::wstring& text) {
  CString result;
  if (text.empty()) return result;
  const int units = static_cast<int>(text.size());
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return result;
  char* buffer = result.GetBuffer(bytes);
  const int written = ::WideCharToMultiByte(CP_ACP, 0, text.data(), units, buffer, bytes, nullptr, nullptr);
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
