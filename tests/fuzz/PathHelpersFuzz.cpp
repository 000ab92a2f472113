// The path helpers on arbitrary bytes, single-byte and code page 932.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/PathHelpers.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The backslash is in the set, so a normalised path neither starts nor ends with one.
bool IsTrimmed(char ch) { return ch != '\0' && std::strchr(" \t\r\n\\", ch) != nullptr; }

void CheckParentDir(const std::string& path) {
  const std::vector<bool> starts = CharStarts(path);
  // A byte of 0x5C that is the second half of a code page 932 character is no separator.
  auto isBackslashAt = [&](size_t i) {
    return path[i] == '\\' && starts[i] && CharLengthAt(path.data(), static_cast<int>(path.size()), static_cast<int>(i)) == 1;
  };
  size_t baseLength = path.size();
  // Just one closing backslash is ignored: for "C:\a\b\" the search covers 6 bytes, finds the
  // backslash at 4 and expects "C:\a".
  if (baseLength > 0 && isBackslashAt(baseLength - 1)) --baseLength;
  size_t lastBackslash = std::string::npos;
  for (size_t i = 0; i < baseLength; ++i)
    if (isBackslashAt(i)) lastBackslash = i;

  const CString parent = GetParentDir(path.c_str());
  if (lastBackslash == std::string::npos || lastBackslash == 0) {
    FuzzCheck(parent.IsEmpty(), "no parent without a backslash after the first character");
    return;
  }
  FuzzCheck(parent.Str() == path.substr(0, lastBackslash), "parent ends before the last real backslash");
  // A caller that climbs from parent to parent relies on this to come to an end. The parent is not
  // empty here, since lastBackslash is above 0.
  FuzzCheck(GetParentDir(parent).GetLength() < parent.GetLength(), "climbing always shortens");
}

void CheckNormalizePath(const std::string& input) {
  CString path(input.c_str());
  NormalizePath(path);
  const std::string& text = path.Str();
  FuzzCheck(text.size() <= input.size(), "normalising never lengthens");
  const std::vector<bool> starts = CharStarts(text);
  for (size_t i = 0; i < text.size(); ++i)
    FuzzCheck(!(starts[i] && text[i] == '/' && CharLengthAt(text.data(), static_cast<int>(text.size()),
                                                             static_cast<int>(i)) == 1),
              "no slash is left");
  // text[0] and back() need at least one byte; a path of nothing but trimmed characters may become
  // empty.
  if (!text.empty()) {
    FuzzCheck(!IsTrimmed(text[0]), "nothing to trim at the start");
    const int last = LastCharStart(text);
    // If the last character starts before the last byte, it is a double-byte one and its second
    // byte may be 0x5C. For 0x83 0x5C the start is 0, not 1, so the path may keep it.
    FuzzCheck(last != static_cast<int>(text.size()) - 1 || !IsTrimmed(text.back()), "nothing to trim at the end");
  }
  CString again(path);
  NormalizePath(again);
  FuzzCheck(again == path, "normalising twice changes nothing more");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ChooseCodePage(data[0] & 1);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // The helpers get C strings while the checks use the whole std::string, so both must end at the
  // same zero byte.
  const std::string path = bytes.substr(0, bytes.find('\0'));
  CheckParentDir(path);
  CheckNormalizePath(path);
  return 0;
}
