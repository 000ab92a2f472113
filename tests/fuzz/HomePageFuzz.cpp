// The closing page's reading of the web shortcut "HomePage.url" and the
// address made from its query, on arbitrary shortcut contents in memory.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/ClosingPage.h"
#include "core/Vendor.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr size_t kPieceBytes = 259;

// The query as the rules give it: pieces of at most 259 bytes up to a line
// end, each seen as a C string; the first piece that starts a line and
// begins with "URL=http://" decides, from its first "?" to the end of the
// line without the line end.
std::string ExpectedQuery(const std::string& bytes) {
  bool atLineStart = true;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && end - pos < kPieceBytes)
      if (bytes[end++] == '\n') break;
    std::string piece = bytes.substr(pos, end - pos);
    pos = end;
    piece = piece.substr(0, piece.find('\0'));
    const bool startsLine = atLineStart;
    atLineStart = piece.find('\n') != std::string::npos;
    if (!startsLine || piece.compare(0, 11, "URL=http://") != 0) continue;
    while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.pop_back();
    const size_t mark = piece.find('?');
    return mark == std::string::npos ? std::string() : piece.substr(mark);
  }
  return std::string();
}

bool NeedsEncoding(unsigned char byte) {
  return byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", byte) != nullptr;
}

// Every byte that could end the address or split a command line comes as
// "%" and two upper-case hexadecimal digits; every other byte as it is.
void CheckAddress(const std::string& query, const std::string& address) {
  const std::string site = kVendorWebSite;
  FuzzCheck(address.compare(0, site.size(), site) == 0, "the address is on the vendor's site");
  if (query.empty()) {
    FuzzCheck(address == site + "/tspro/installed.asp", "no query, the installed page");
    return;
  }
  const std::string page = site + "/tspro/InstScript.asp";
  FuzzCheck(address.compare(0, page.size(), page) == 0, "a query goes to the script page");
  size_t pos = page.size();
  for (const char ch : query) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (!NeedsEncoding(byte)) {
      FuzzCheck(pos < address.size() && address[pos] == ch, "a plain byte is kept");
      ++pos;
      continue;
    }
    static const char kHex[] = "0123456789ABCDEF";
    const char encoded[] = {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    FuzzCheck(address.compare(pos, 3, encoded, 3) == 0, "an unsafe byte is percent-encoded");
    pos += 3;
  }
  FuzzCheck(pos == address.size(), "nothing follows the query");
  for (const char ch : address.substr(site.size()))
    FuzzCheck(ch == '%' || !NeedsEncoding(static_cast<unsigned char>(ch)), "no unsafe byte in the address");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CTextPieces shortcut = CTextPieces::InMemory(bytes.data(), bytes.size());
  const CString query = ReadHomePageQuery(shortcut);
  FuzzCheck(query.Str() == ExpectedQuery(bytes), "the query follows the reading rules");
  FuzzCheck(query.GetLength() <= static_cast<int>(kPieceBytes) - 11, "the query fits its piece");

  CheckAddress(query.Str(), GetClosingPageAddress(false, query).Str());
  FuzzCheck(GetClosingPageAddress(true, query) == GetClosingPageAddress(true, ""), "an upgrade ignores the query");
  return 0;
}
