#include "core/FileVersion.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "framework/SystemLibrary.h"

namespace {
using GetFileVersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

// version.dll's three entries, taken from the system folder only: it is not
// a known library of Windows.
class CVersionLibrary {
 public:
  CVersionLibrary()
      : m_library("version.dll"),
        m_getInfoSize(m_library.GetEntry<GetFileVersionInfoSizeFn>("GetFileVersionInfoSizeA")),
        m_getInfo(m_library.GetEntry<GetFileVersionInfoFn>("GetFileVersionInfoA")),
        m_queryValue(m_library.GetEntry<VerQueryValueFn>("VerQueryValueA")) {}

  // The file's whole version record; empty when there is none.
  std::vector<char> ReadBlock(const char* path) const {
    if (m_getInfoSize == nullptr || m_getInfo == nullptr || m_queryValue == nullptr) return {};
    DWORD ignored = 0;
    const DWORD size = m_getInfoSize(path, &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!m_getInfo(path, 0, size, block.data())) return {};
    return block;
  }

  // The value and its length in bytes (for a text, in characters); false
  // when the record lacks it.
  bool Query(const std::vector<char>& block, const char* subBlock, void** value, UINT* length) const {
    *value = nullptr;
    *length = 0;
    return m_queryValue(block.data(), subBlock, value, length) && *value != nullptr;
  }

 private:
  CSystemLibrary m_library;
  GetFileVersionInfoSizeFn m_getInfoSize;
  GetFileVersionInfoFn m_getInfo;
  VerQueryValueFn m_queryValue;
};

// A text of one language's string table; empty when missing. The length
// that VerQueryValue gives bounds the read, whatever the record says.
CString QueryText(const CVersionLibrary& library, const std::vector<char>& block, const CString& language,
                  const char* name) {
  const CString subBlock = CString("\\StringFileInfo\\") + language + "\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!library.Query(block, subBlock, &value, &length) || length == 0) return CString();
  const char* text = static_cast<const char*>(value);
  const void* end = std::memchr(text, '\0', length);
  return CString(text, end != nullptr ? static_cast<int>(static_cast<const char*>(end) - text) : static_cast<int>(length));
}

// The languages that the record lists as "lllleeee" (language, code page);
// a record without the list is read in U.S. English, Unicode and Western.
std::vector<CString> ListLanguages(const CVersionLibrary& library, const std::vector<char>& block) {
  std::vector<CString> languages;
  void* value = nullptr;
  UINT length = 0;
  if (library.Query(block, "\\VarFileInfo\\Translation", &value, &length)) {
    const auto* pairs = static_cast<const WORD*>(value);
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
      CString language;
      language.Format("%04x%04x", pairs[i], pairs[i + 1]);
      languages.push_back(language);
    }
  }
  if (languages.empty()) languages = {"040904b0", "040904e4"};
  return languages;
}

}  // namespace

CVersion ReadFileVersion(const char* path) {
  CVersion version;
  const CVersionLibrary library;
  const std::vector<char> block = library.ReadBlock(path);
  if (block.empty()) return version;

  void* value = nullptr;
  UINT valueLength = 0;
  if (!library.Query(block, "\\", &value, &valueLength) || valueLength < sizeof(VS_FIXEDFILEINFO)) return version;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  version.m_nMajor = HIWORD(info->dwFileVersionMS);
  version.m_nMinor = LOWORD(info->dwFileVersionMS);
  version.m_nBuild = HIWORD(info->dwFileVersionLS);
  version.m_nRevision = LOWORD(info->dwFileVersionLS);
  return version;
}

std::vector<CVersionNames> ReadFileVersionNames(const char* path) {
  std::vector<CVersionNames> names;
  const CVersionLibrary library;
  const std::vector<char> block = library.ReadBlock(path);
  if (block.empty()) return names;
  for (const CString& language : ListLanguages(library, block)) {
    CVersionNames entry;
    entry.m_strCompany = QueryText(library, block, language, "CompanyName");
    entry.m_strProduct = QueryText(library, block, language, "ProductName");
    entry.m_strOriginalFile = QueryText(library, block, language, "OriginalFilename");
    names.push_back(entry);
  }
  return names;
}
