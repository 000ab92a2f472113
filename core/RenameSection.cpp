#include "core/RenameSection.h"

#include <cstring>

long FindSectionEnd(const char* section, size_t bufferSize) {
  size_t pos = 0;
  while (pos < bufferSize && section[pos] != '\0') {
    // Skip one entry and the zero byte that ends it.
    const void* entryEnd = std::memchr(section + pos, '\0', bufferSize - pos);
    if (!entryEnd) return -1;
    pos = static_cast<size_t>(static_cast<const char*>(entryEnd) - section) + 1;
  }
  if (pos >= bufferSize) return -1;
  return static_cast<long>(pos);
}

bool AppendSectionEntry(char* section, size_t bufferSize, const char* key, const char* value) {
  const long end = FindSectionEnd(section, bufferSize);
  if (end < 0) return false;

  const size_t keyLength = std::strlen(key);
  const size_t valueLength = std::strlen(value);
  const size_t entryLength = keyLength + 1 + valueLength;
  const size_t room = bufferSize - static_cast<size_t>(end);
  if (entryLength + 2 > room) return false;  // the entry's zero byte and the list's

  char* entry = section + end;
  std::memcpy(entry, key, keyLength);
  entry[keyLength] = '=';
  std::memcpy(entry + keyLength + 1, value, valueLength);
  entry[entryLength] = '\0';
  entry[entryLength + 1] = '\0';
  return true;
}

bool RemoveLastSectionEntry(char* section, size_t bufferSize, const char* key, const char* value) {
  const long end = FindSectionEnd(section, bufferSize);
  if (end < 0) return false;
  const size_t keyLength = std::strlen(key);
  char* found = nullptr;
  for (char* entry = section; entry < section + end; entry += std::strlen(entry) + 1) {
    if (std::strncmp(entry, key, keyLength) == 0 && entry[keyLength] == '=' &&
        std::strcmp(entry + keyLength + 1, value) == 0)
      found = entry;
  }
  if (found == nullptr) return false;
  const size_t entrySize = std::strlen(found) + 1;
  // The entries behind it and the list's zero byte move up.
  const size_t tail = static_cast<size_t>(section + end + 1 - (found + entrySize));
  std::memmove(found, found + entrySize, tail);
  return true;
}
