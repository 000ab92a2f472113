#include "tools/tslpack/PackagePattern.h"

#include <algorithm>
#include <vector>

#include "tools/tslpack/Wildcard.h"

namespace {

std::vector<std::string> Parts(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t cut; (cut = path.find('\\', start)) != std::string::npos; start = cut + 1)
    parts.push_back(path.substr(start, cut - start));
  parts.push_back(path.substr(start));
  return parts;
}

}  // namespace

bool MatchesPackagePattern(const std::string& relativeName, const std::string& pattern) {
  const std::vector<std::string> name = Parts(relativeName), wanted = Parts(pattern);
  if (wanted.size() == 1) return MatchesWildcard(name.back(), wanted.front());
  if (wanted.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (!MatchesWildcard(name[i], wanted[i])) return false;
  return true;
}
