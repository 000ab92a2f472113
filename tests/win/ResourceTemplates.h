#pragma once
// The program's dialog templates and string table read straight from the
// resource section in one language, without the program's own loading, so
// that a test can hold what the wizard shows against what the resource holds.
#include <windows.h>

#include <string>
#include <vector>

namespace resource_test {

struct TemplateItem {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::wstring windowClass;  // a name, or "#<atom>" for the predefined ones
  std::wstring text;         // empty for an ordinal (a picture's id)
};

struct DialogTemplate {
  bool found = false;
  DWORD style = 0;
  short cx = 0, cy = 0;
  std::wstring title;
  std::vector<TemplateItem> items;
};

namespace detail {
// A name-or-ordinal field; moves past it.
inline std::wstring ReadNameOrOrdinal(const WORD*& p) {
  if (*p == 0x0000) {
    ++p;
    return std::wstring();
  }
  if (*p == 0xFFFF) {
    const WORD ordinal = p[1];
    p += 2;
    return L"#" + std::to_wstring(ordinal);
  }
  std::wstring text(reinterpret_cast<const wchar_t*>(p));
  p += text.size() + 1;
  return text;
}
inline const WORD* AlignToDword(const WORD* p, const void* base) {
  const auto offset = reinterpret_cast<const BYTE*>(p) - static_cast<const BYTE*>(base);
  return reinterpret_cast<const WORD*>(static_cast<const BYTE*>(base) + ((offset + 3) & ~3));
}
template <typename T>
T Take(const WORD*& p) {
  T value;
  memcpy(&value, p, sizeof value);
  p += sizeof value / sizeof(WORD);
  return value;
}
}  // namespace detail

// An extended template (DIALOGEX), as the resource compiler writes it.
inline DialogTemplate ReadDialogTemplate(WORD dialogId, LANGID language) {
  using namespace detail;
  DialogTemplate dialog;
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC resource = FindResourceExA(module, RT_DIALOG, MAKEINTRESOURCEA(dialogId), language);
  if (resource == nullptr) return dialog;
  const void* base = LockResource(LoadResource(module, resource));
  const WORD* p = static_cast<const WORD*>(base);
  if (p == nullptr || p[0] != 1 || p[1] != 0xFFFF) return dialog;
  p += 2;
  Take<DWORD>(p);  // help id
  Take<DWORD>(p);  // extended style
  dialog.style = Take<DWORD>(p);
  const WORD count = Take<WORD>(p);
  Take<short>(p);
  Take<short>(p);
  dialog.cx = Take<short>(p);
  dialog.cy = Take<short>(p);
  ReadNameOrOrdinal(p);  // menu
  ReadNameOrOrdinal(p);  // class
  dialog.title = ReadNameOrOrdinal(p);
  if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
    p += 3;  // point size, weight, italic and character set
    ReadNameOrOrdinal(p);
  }
  for (WORD i = 0; i < count; ++i) {
    p = AlignToDword(p, base);
    TemplateItem item;
    Take<DWORD>(p);  // help id
    item.exStyle = Take<DWORD>(p);
    item.style = Take<DWORD>(p);
    item.x = Take<short>(p);
    item.y = Take<short>(p);
    item.cx = Take<short>(p);
    item.cy = Take<short>(p);
    item.id = static_cast<int>(Take<DWORD>(p));
    item.windowClass = ReadNameOrOrdinal(p);
    item.text = ReadNameOrOrdinal(p);
    if (!item.text.empty() && item.text[0] == L'#') item.text.clear();
    const WORD extra = Take<WORD>(p);
    p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);
    dialog.items.push_back(item);
  }
  dialog.found = true;
  return dialog;
}

// A string-table entry in one language; empty when that language lacks it.
inline std::wstring ReadString(UINT id, LANGID language) {
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC block = FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA((id >> 4) + 1), language);
  if (block == nullptr) return std::wstring();
  const WORD* p = static_cast<const WORD*>(LockResource(LoadResource(module, block)));
  const WORD* end = p + SizeofResource(module, block) / sizeof(WORD);
  for (UINT i = 0; i < (id & 15) && p < end; ++i) p += 1 + *p;
  if (p >= end) return std::wstring();
  return std::wstring(reinterpret_cast<const wchar_t*>(p + 1), *p);
}

// The text in the system code page; usedDefault tells whether a character
// had none there (and would show as "?").
inline std::string InSystemCodePage(const std::wstring& text, bool* usedDefault = nullptr) {
  BOOL defaulted = FALSE;
  std::string out(text.size() * 2 + 1, '\0');
  const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                                         static_cast<int>(out.size()), nullptr, &defaulted);
  out.resize(length > 0 ? length : 0);
  if (usedDefault != nullptr) *usedDefault = defaulted != FALSE;
  return out;
}

}  // namespace resource_test
