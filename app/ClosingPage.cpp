#include "app/ClosingPage.h"

#include <cstring>

#include "core/Vendor.h"

namespace {

constexpr int kLineBufferBytes = 260;

void CutLineEnd(char* line) {
  size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
}

bool NeedsEncoding(unsigned char byte) {
  return byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", byte) != nullptr;
}

CString EncodeQuery(const CString& query) {
  static const char kHex[] = "0123456789ABCDEF";
  CString encoded;
  for (int i = 0; i < query.GetLength(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(query.GetAt(i));
    if (!NeedsEncoding(byte)) {
      encoded += static_cast<char>(byte);
      continue;
    }
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

}  // namespace

CString ReadHomePageQuery(const char* path) {
  CTextPieces shortcut = CTextPieces::OpenFile(path);
  return ReadHomePageQuery(shortcut);
}

CString ReadHomePageQuery(CTextPieces& shortcut) {
  CString query;
  char line[kLineBufferBytes];
  bool atLineStart = true;
  while (shortcut.Next(line, sizeof line)) {
    // A piece that continues a longer line is not a line of its own.
    const bool startsLine = atLineStart;
    atLineStart = std::strchr(line, '\n') != nullptr;
    if (!startsLine || std::strncmp(line, "URL=http://", 11) != 0) continue;
    CutLineEnd(line);
    const char* mark = std::strchr(line, '?');
    if (mark != nullptr) query = mark;
    break;
  }
  return query;
}

CString GetClosingPageAddress(bool upgrade, const CString& query) {
  CString address(kVendorWebSite);
  if (upgrade || query.IsEmpty()) return address + "/tspro/installed.asp";
  return address + "/tspro/InstScript.asp" + EncodeQuery(query);
}
