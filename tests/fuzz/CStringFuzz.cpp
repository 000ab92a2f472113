// String operations on arbitrary bytes, single-byte and code page 932.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "framework/String.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// True only if pos lies inside the text, starts a character and that character is one byte long.
// Under code page 932 the second byte of a character can look like ASCII: in the bytes 0x83 0x5C,
// position 1 holds a backslash value but starts nothing, so a search that stops there is wrong.
bool IsSingleByteCharAt(const std::string& text, int pos) {
  const std::vector<bool> starts = CharStarts(text);
  return pos >= 0 && static_cast<size_t>(pos) < text.size() && starts[static_cast<size_t>(pos)] &&
         CharLengthAt(text.data(), static_cast<int>(text.size()), pos) == 1;
}

// start may be negative or past the end. ch may be zero, yet the text holds no zero byte, so an
// answer that points at the terminator breaks the rule too.
void CheckFind(const CString& text, char ch, const std::string& sub, int start) {
  const std::string& bytes = text.Str();
  const int found = text.Find(ch, start);
  if (found >= 0) {
    FuzzCheck(found >= start && IsSingleByteCharAt(bytes, found) && bytes[static_cast<size_t>(found)] == ch,
              "Find(char) lands on that character");
  }
  const int last = text.ReverseFind(ch);
  if (last >= 0) FuzzCheck(IsSingleByteCharAt(bytes, last) && bytes[static_cast<size_t>(last)] == ch, "ReverseFind");
  // ReverseFind takes no start, so the two searches compare only when Find covers the whole text.
  // In "ab", looking for 'a' from 1 gives -1 while ReverseFind gives 0, and both are right.
  if (start <= 0) FuzzCheck((found < 0) == (last < 0) && last >= found, "ReverseFind finds the last of them");

  const int at = text.Find(sub.c_str(), start);
  if (at >= 0) {
    // An empty sub may be found at the very end, so at == size is allowed; CharStarts has one
    // entry more than the text for it. This check must come before the compare below, which throws
    // for a position past the end.
    FuzzCheck(static_cast<size_t>(at) <= bytes.size() && CharStarts(bytes)[static_cast<size_t>(at)],
              "Find(text) at a character start");
    FuzzCheck(bytes.compare(static_cast<size_t>(at), sub.size(), sub) == 0, "Find(text) matches");
  }
}

// The model is std::string::substr, counted in bytes. Negative numbers count as 0, and a negative
// first does not shorten the count: for "abcdef", first -2 and count 3 must give "abc". substr
// throws when it starts past the end, hence the tests of from against size.
void CheckParts(const CString& text, int first, int count) {
  const std::string& bytes = text.Str();
  const size_t size = bytes.size();
  const size_t from = first < 0 ? 0 : static_cast<size_t>(first);
  const size_t n = count < 0 ? 0 : static_cast<size_t>(count);
  FuzzCheck(text.Left(count).Str() == bytes.substr(0, n), "Left");
  // Without the n >= size case, size - n would wrap around.
  FuzzCheck(text.Right(count).Str() == (n >= size ? bytes : bytes.substr(size - n)), "Right");
  FuzzCheck(text.Mid(first, count).Str() == (from >= size ? std::string() : bytes.substr(from, n)), "Mid");
  FuzzCheck(text.Mid(first).Str() == (from >= size ? std::string() : bytes.substr(from)), "Mid to the end");
}

void CheckCase(const CString& text) {
  CString lower(text), upper(text);
  lower.MakeLower();
  upper.MakeUpper();
  FuzzCheck(lower.GetLength() == text.GetLength() && upper.GetLength() == text.GetLength(), "case keeps length");
  CString lowerAgain(upper);
  lowerAgain.MakeLower();
  FuzzCheck(lowerAgain == lower, "lower of upper is lower");
  FuzzCheck(lower.CompareNoCase(upper) == 0, "CompareNoCase ignores case");
  // Boundaries would move if a case change turned a lead byte into an ordinary byte or the
  // reverse.
  FuzzCheck(CharStarts(lower.Str()) == CharStarts(text.Str()), "case keeps character boundaries");
}

void CheckTrim(const CString& text, const std::string& set) {
  CString left(text), right(text), both(text);
  left.TrimLeft(set.c_str());
  right.TrimRight(set.c_str());
  both.Trim();
  const std::string& bytes = text.Str();
  // The size test comes first because the subtraction after it would wrap if the result had grown.
  FuzzCheck(bytes.size() >= left.Str().size() &&
                bytes.compare(bytes.size() - left.Str().size(), std::string::npos, left.Str()) == 0,
            "TrimLeft keeps an end");
  FuzzCheck(bytes.compare(0, right.Str().size(), right.Str()) == 0, "TrimRight keeps a start");
  // The index is the place of the cut; a text trimmed away entirely gives bytes.size(), which
  // CharStarts marks as a start.
  FuzzCheck(CharStarts(bytes)[bytes.size() - left.Str().size()], "TrimLeft cuts whole characters");
  // The prefix check above has already shown that this index is in range. With 0x83 0x5C and a
  // backslash in the set, cutting the second byte would leave length 1, which is no character
  // start.
  FuzzCheck(CharStarts(bytes)[right.Str().size()], "TrimRight cuts whole characters");
  CString again(both);
  again.Trim();
  FuzzCheck(again == both, "Trim twice changes nothing more");
}

void CheckReplace(const CString& text, char from, char to, const std::string& fromText, const std::string& toText) {
  CString replaced(text);
  const int count = replaced.Replace(from, to);
  FuzzCheck(replaced.GetLength() == text.GetLength(), "Replace(char) keeps length");
  if (from == to || count == 0) FuzzCheck(replaced == text, "nothing replaced, nothing changed");
  CString replacedText(text);
  const int textCount = replacedText.Replace(fromText.c_str(), toText.c_str());
  // Signed arithmetic, since the new text may be shorter than the old. Replacing "X" by "yz" in
  // "aXbX" gives 4 + 2 * (2 - 1) = 6.
  const long expected = static_cast<long>(text.GetLength()) +
                        static_cast<long>(textCount) * (static_cast<long>(toText.size()) - static_cast<long>(fromText.size()));
  FuzzCheck(replacedText.GetLength() == expected, "Replace(text) length");
}

void CheckFormatAndBuffer(const CString& text) {
  CString formatted;
  formatted.Format("[%s]%d", text.GetString(), text.GetLength());
  FuzzCheck(formatted.Str().compare(0, 1, "[") == 0, "Format");
  CString buffered(text);
  char* buffer = buffered.GetBuffer(text.GetLength() + 8);
  // ReleaseBuffer without a length measures up to the first zero byte, so the terminator has to be
  // in place before it.
  buffer[text.GetLength()] = '\0';
  buffered.ReleaseBuffer();
  FuzzCheck(buffered.Str() == text.Str().substr(0, text.Str().find('\0')), "GetBuffer round trip");
  CString joined = text + buffered;
  joined += 'x';
  FuzzCheck(joined.GetLength() == text.GetLength() + buffered.GetLength() + 1, "joining adds lengths");
  FuzzCheck(joined.StartsWith(text.GetString()), "joined starts with its first part");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  // Must come before the string operations: the lead-byte test is shared state that stays set from
  // one input to the next.
  ChooseCodePage(provider.ConsumeBool());
  const char ch = provider.ConsumeIntegral<char>();
  const char to = provider.ConsumeIntegral<char>();
  const int first = provider.ConsumeIntegralInRange<int>(-4, 600);
  const int count = provider.ConsumeIntegralInRange<int>(-4, 600);
  const std::string sub = provider.ConsumeRandomLengthString(8);
  const std::string set = provider.ConsumeRandomLengthString(6);
  const std::string replacement = provider.ConsumeRandomLengthString(8);
  // Takes everything that is left, so it has to stay the last read. Adding or reordering reads
  // changes what saved inputs mean.
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  const CString text(bytes.c_str());

  // Cut at the first zero because Find sees a C string while CheckFind compares sub.size() bytes.
  // With "a", zero, "b", Find would look for "a" and the compare would demand three bytes.
  CheckFind(text, ch, sub.substr(0, sub.find('\0')), first);
  CheckParts(text, first, count);
  CheckCase(text);
  CheckTrim(text, set.substr(0, set.find('\0')));
  CheckReplace(text, ch, to, sub.substr(0, sub.find('\0')), replacement.substr(0, replacement.find('\0')));
  CheckFormatAndBuffer(text);
  return 0;
}
