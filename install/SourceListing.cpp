#include "install/SourceListing.h"

#include <algorithm>
#include <cstring>

namespace {

// The file systems compare names through their own upper-case table; for
// the ASCII letters, which are all a name from the listing is matched on
// here, that is A to Z.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int CompareNames(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(UpperAscii(*a));
    const unsigned char y = static_cast<unsigned char>(UpperAscii(*b));
    if (x != y || x == '\0') return x < y ? -1 : x > y ? 1 : 0;
  }
}

bool HasWildcard(const CString& name) {
  for (const char c : {'*', '?', '<', '>', '"'})
    if (name.Find(c) >= 0) return true;
  return false;
}

// A name that the listing answers exactly as a search would: printable
// ASCII, no wildcard, no stream, not "." or "..", nor ending in a dot or a
// blank (which Windows takes off a path's last part). Anything else is left
// to the search.
bool IsListedKind(const CString& name) {
  if (name.IsEmpty() || HasWildcard(name) || name.Find(':') >= 0 || name.EndsWith('.') || name.EndsWith(' '))
    return false;
  for (const char c : name.Str())
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

std::string FolderKey(const CString& folder) {
  std::string key = folder.Str();
  for (char& c : key) c = UpperAscii(c == '/' ? '\\' : c);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

std::vector<WIN32_FIND_DATAA> ReadFolder(const CString& folder) {
  std::vector<WIN32_FIND_DATAA> entries;
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(folder + "\\*", &entry));
  if (!search) return entries;
  do {
    entries.push_back(entry);
  } while (FindNextFileA(search.Get(), &entry));
  // A listing cut short by an error would answer "missing" for what is there.
  if (GetLastError() != ERROR_NO_MORE_FILES) return {};
  std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return CompareNames(a.cFileName, b.cFileName) < 0;
  });
  return entries;
}

// The folder part of a search path, and its last part.
void SplitSearchPath(const CString& path, CString& folder, CString& name) {
  const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  folder = cut >= 0 ? path.Left(cut) : CString();
  name = path.Mid(cut + 1);
}

}  // namespace

bool CSourceListing::Find(const CString& folder, const CString& name, WIN32_FIND_DATAA& entry) {
  if (folder.IsEmpty() || !IsListedKind(name)) return false;
  const std::string key = FolderKey(folder);
  auto known = m_folders.find(key);
  if (known == m_folders.end()) known = m_folders.emplace(key, ReadFolder(folder)).first;
  const std::vector<WIN32_FIND_DATAA>& entries = known->second;
  const auto at = std::lower_bound(entries.begin(), entries.end(), name, [](const WIN32_FIND_DATAA& e, const CString& n) {
    return CompareNames(e.cFileName, n) < 0;
  });
  if (at == entries.end() || CompareNames(at->cFileName, name) != 0) return false;
  entry = *at;
  return true;
}

CFileSearch::CFileSearch(const CString& searchPath, CSourceListing* listing) {
  CString folder, name;
  SplitSearchPath(searchPath, folder, name);
  if (listing != nullptr && listing->Find(folder, name, m_entry)) {
    m_bFound = true;
    return;
  }
  m_search.Reset(FindFirstFileA(searchPath, &m_entry));
  m_bFound = m_search.IsValid();
}

bool CFileSearch::Next() { return m_search && FindNextFileA(m_search.Get(), &m_entry); }
