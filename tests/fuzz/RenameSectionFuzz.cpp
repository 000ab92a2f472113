// The "rename" section buffer on arbitrary contents, sizes, keys and values:
// an entry is appended whole or not at all, never past the buffer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/RenameSection.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Input: two bytes of buffer size, a key and a value each led by its length
// byte, then the buffer's first bytes (the rest of the buffer is zero).
struct Input {
  size_t bufferSize = 0;
  std::string key, value, contents;
};

bool TakeText(const uint8_t*& data, size_t& size, std::string& text) {
  if (size < 1) return false;
  const size_t length = std::min<size_t>(data[0], size - 1);
  text.assign(reinterpret_cast<const char*>(data + 1), length);
  text = text.substr(0, text.find('\0'));
  data += length + 1;
  size -= length + 1;
  return true;
}

bool ReadInput(const uint8_t* data, size_t size, Input& input) {
  if (size < 2) return false;
  // Small buffers mostly, the real size now and then.
  const size_t asked = (static_cast<size_t>(data[0]) << 8 | data[1]) % 600;
  input.bufferSize = asked == 599 ? kRenameSectionBufferSize : asked;
  data += 2;
  size -= 2;
  if (!TakeText(data, size, input.key) || !TakeText(data, size, input.value)) return false;
  input.contents.assign(reinterpret_cast<const char*>(data), size);
  return true;
}

// The end as the layout defines it: entries end with a zero byte; an empty
// entry ends the list.
long ExpectedEnd(const std::vector<char>& buffer) {
  size_t pos = 0;
  while (pos < buffer.size()) {
    if (buffer[pos] == '\0') return static_cast<long>(pos);
    while (pos < buffer.size() && buffer[pos] != '\0') ++pos;
    ++pos;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input;
  if (!ReadInput(data, size, input)) return 0;
  // Exactly the buffer's size on the heap: the sanitizer sees every overrun.
  std::vector<char> buffer(input.bufferSize, '\0');
  std::copy_n(input.contents.begin(), std::min(buffer.size(), input.contents.size()), buffer.begin());
  const std::vector<char> before = buffer;

  const long end = FindSectionEnd(buffer.data(), buffer.size());
  FuzzCheck(end == ExpectedEnd(buffer), "the list ends at its first empty entry");

  const std::string entry = input.key + "=" + input.value;
  const bool fits = end >= 0 && static_cast<size_t>(end) + entry.size() + 2 <= buffer.size();
  const bool appended = AppendSectionEntry(buffer.data(), buffer.size(), input.key.c_str(), input.value.c_str());
  FuzzCheck(appended == fits, "appends exactly when the entry and two zero bytes fit");
  if (!appended) {
    FuzzCheck(buffer == before, "a refused entry leaves the buffer untouched");
    return 0;
  }
  const size_t at = static_cast<size_t>(end);
  FuzzCheck(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(at), before.begin()),
            "the entries before stay as they were");
  FuzzCheck(std::string(buffer.data() + at, entry.size()) == entry, "the entry follows the last one");
  FuzzCheck(buffer[at + entry.size()] == '\0' && buffer[at + entry.size() + 1] == '\0', "two zero bytes end the list");
  FuzzCheck(std::equal(buffer.begin() + static_cast<long>(at + entry.size() + 2), buffer.end(),
                       before.begin() + static_cast<long>(at + entry.size() + 2)),
            "nothing behind the list is touched");
  FuzzCheck(FindSectionEnd(buffer.data(), buffer.size()) == static_cast<long>(at + entry.size() + 1),
            "the new entry is the last one");
  return 0;
}
