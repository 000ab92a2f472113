#include "install/ConcurrentNames.h"

#include <string>
#include <set>

namespace {

bool EndsWithNoCase(const std::string& folded, const char* suffix) {
  const std::string tail(suffix);
  return folded.size() >= tail.size() && folded.compare(folded.size() - tail.size(), tail.size(), tail) == 0;
}

// The name in ASCII lower case; empty where it is no plain name.
std::string FoldedPlainName(const CString& name) {
  std::string folded;
  folded.reserve(static_cast<size_t>(name.GetLength()));
  for (const char c : name.Str()) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '~') return std::string();
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (folded.empty() || folded.back() == '.' || folded.back() == ' ') return std::string();
  for (const char* staged : {".old", ".old2", ".new"})
    if (EndsWithNoCase(folded, staged)) return std::string();
  return folded;
}

}  // namespace

std::vector<bool> MarkNamesPlaceableTogether(const std::vector<CString>& names) {
  std::vector<bool> flags(names.size(), false);
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string folded = FoldedPlainName(names[i]);
    if (folded.empty()) continue;
    flags[i] = seen.insert(std::move(folded)).second;
  }
  return flags;
}
