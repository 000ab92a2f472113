#include "install/ConcurrentNames.h"

#include <cstdint>
#include <map>
#include <string>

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

std::vector<char> MarkNamesPlaceableTogether(const std::vector<CString>& names) {
  std::vector<char> flags(names.size(), 0);
  // The same kind of map as the space check's, so that the shipped program
  // holds its code once.
  std::map<std::string, uint64_t> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string folded = FoldedPlainName(names[i]);
    if (folded.empty() || seen.find(folded) != seen.end()) continue;
    seen[folded] = i;
    flags[i] = 1;
  }
  return flags;
}
