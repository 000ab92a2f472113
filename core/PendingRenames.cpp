#include "core/PendingRenames.h"

#include <cctype>
#include <vector>

namespace {

std::string WithoutPrefix(std::string path) {
  if (!path.empty() && path[0] == '!') path.erase(0, 1);
  if (path.compare(0, 4, "\\??\\") == 0) path.erase(0, 4);
  return path;
}

bool SamePath(const std::string& recorded, const char* path) {
  const std::string bare = WithoutPrefix(recorded);
  const std::string wanted = WithoutPrefix(path);
  if (bare.size() != wanted.size()) return false;
  for (size_t i = 0; i < bare.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(bare[i])) != std::tolower(static_cast<unsigned char>(wanted[i])))
      return false;
  return true;
}

// The strings of the list with where each begins; a last zero byte ends the
// list and starts no string of its own.
struct Piece {
  size_t begin;
  size_t end;  // at its zero byte
};

std::vector<Piece> SplitStrings(const std::string& value) {
  std::vector<Piece> pieces;
  size_t pos = 0;
  while (pos < value.size()) {
    size_t end = value.find('\0', pos);
    if (end == std::string::npos) end = value.size();
    pieces.push_back({pos, end});
    pos = end + 1;
  }
  // The list's own end shows as an empty string after the last pair.
  if (pieces.size() % 2 != 0 && pieces.back().begin == pieces.back().end) pieces.pop_back();
  return pieces;
}

}  // namespace

bool RemoveLastPendingPair(std::string& value, const char* source, const char* target) {
  const std::vector<Piece> pieces = SplitStrings(value);
  const bool isDeletion = target[0] == '\0';
  for (size_t i = pieces.size() / 2 * 2; i >= 2; i -= 2) {
    const Piece& from = pieces[i - 2];
    const Piece& to = pieces[i - 1];
    const std::string recordedTarget = value.substr(to.begin, to.end - to.begin);
    if (!SamePath(value.substr(from.begin, from.end - from.begin), source)) continue;
    if (isDeletion ? !recordedTarget.empty() : !SamePath(recordedTarget, target)) continue;
    const size_t eraseEnd = to.end < value.size() ? to.end + 1 : value.size();
    value.erase(from.begin, eraseEnd - from.begin);
    return true;
  }
  return false;
}

bool HasPendingDeletion(const std::string& value, const char* path) {
  const std::vector<Piece> pieces = SplitStrings(value);
  for (size_t i = 0; i + 1 < pieces.size(); i += 2)
    if (pieces[i + 1].begin == pieces[i + 1].end &&
        SamePath(value.substr(pieces[i].begin, pieces[i].end - pieces[i].begin), path))
      return true;
  return false;
}
