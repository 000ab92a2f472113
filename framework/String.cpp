#include "framework/String.h"

#include <cstdio>
#include <cstring>

#include "framework/Mbcs.h"

namespace {

const char kWhiteSpace[] = " \t\n\v\f\r";

char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }
char AsciiUpper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool InSet(char ch, const char* set) { return ch != '\0' && std::strchr(set, ch) != nullptr; }

}  // namespace

CString::CString(const char* text) : m_text(text ? text : "") {}

CString::CString(const char* bytes, int length) : m_text(bytes ? bytes : "", bytes ? static_cast<size_t>(length) : 0) {}

CString& CString::operator=(const char* text) {
  m_text = text ? text : "";
  return *this;
}

CString& CString::operator+=(const CString& other) {
  m_text += other.m_text;
  return *this;
}

CString& CString::operator+=(const char* text) {
  if (text) m_text += text;
  return *this;
}

CString& CString::operator+=(char ch) {
  m_text += ch;
  return *this;
}

CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, const char* b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const char* a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, char b) {
  CString result(a);
  result += b;
  return result;
}

int CString::Compare(const char* text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }

int CString::CompareNoCase(const char* text) const {
  CString a(*this), b(text);
  a.MakeLower();
  b.MakeLower();
  return a.Compare(b);
}

bool CString::IsCharStart(int pos) const {
  const int length = GetLength();
  int i = 0;
  while (i < pos) i += CharLengthAt(m_text.data(), length, i);
  return i == pos;
}

int CString::Find(char ch, int start) const {
  const int length = GetLength();
  for (int i = 0; i < length; i += CharLengthAt(m_text.data(), length, i))
    if (i >= start && m_text[static_cast<size_t>(i)] == ch && CharLengthAt(m_text.data(), length, i) == 1) return i;
  return -1;
}

int CString::Find(const char* sub, int start) const {
  const int length = GetLength();
  const size_t subLength = std::strlen(sub);
  for (int i = 0; i < length; i += CharLengthAt(m_text.data(), length, i))
    if (i >= start && m_text.compare(static_cast<size_t>(i), subLength, sub) == 0) return i;
  // The empty text is found at the next character start, the end included.
  return (subLength == 0 && start <= length) ? length : -1;
}

int CString::ReverseFind(char ch) const {
  const int length = GetLength();
  int found = -1;
  for (int i = 0; i < length; i += CharLengthAt(m_text.data(), length, i))
    if (m_text[static_cast<size_t>(i)] == ch && CharLengthAt(m_text.data(), length, i) == 1) found = i;
  return found;
}

bool CString::StartsWith(const char* prefix) const {
  return m_text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool CString::EndsWith(char ch) const {
  const int length = GetLength();
  int last = -1;
  for (int i = 0; i < length; i += CharLengthAt(m_text.data(), length, i)) last = i;
  return last >= 0 && last == length - 1 && m_text[static_cast<size_t>(last)] == ch;
}

CString CString::Left(int count) const {
  if (count < 0) count = 0;
  return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  if (count < 0) count = 0;
  if (count >= GetLength()) return *this;
  return CString(m_text.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first >= GetLength() || count <= 0) return CString();
  return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString& CString::MakeLower() {
  const int length = GetLength();
  for (int i = 0; i < length;) {
    const int step = CharLengthAt(m_text.data(), length, i);
    if (step == 1) m_text[static_cast<size_t>(i)] = AsciiLower(m_text[static_cast<size_t>(i)]);
    i += step;
  }
  return *this;
}

CString& CString::MakeUpper() {
  const int length = GetLength();
  for (int i = 0; i < length;) {
    const int step = CharLengthAt(m_text.data(), length, i);
    if (step == 1) m_text[static_cast<size_t>(i)] = AsciiUpper(m_text[static_cast<size_t>(i)]);
    i += step;
  }
  return *this;
}

CString& CString::Trim() { return TrimLeft().TrimRight(); }
CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }
CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }

CString& CString::TrimLeft(const char* set) {
  // A double-byte character ends the cut even when its lead byte is in the set.
  const int length = GetLength();
  int start = 0;
  while (start < length && CharLengthAt(m_text.data(), length, start) == 1 &&
         InSet(m_text[static_cast<size_t>(start)], set))
    ++start;
  m_text.erase(0, static_cast<size_t>(start));
  return *this;
}

CString& CString::TrimRight(const char* set) {
  // Walk forward so that a trail byte equal to a set member is never cut.
  const int length = GetLength();
  int end = 0;
  for (int i = 0; i < length;) {
    const int step = CharLengthAt(m_text.data(), length, i);
    if (step != 1 || !InSet(m_text[static_cast<size_t>(i)], set)) end = i + step;
    i += step;
  }
  m_text.resize(static_cast<size_t>(end));
  return *this;
}

int CString::Replace(char from, char to) {
  int count = 0;
  const int length = GetLength();
  for (int i = 0; i < length;) {
    const int step = CharLengthAt(m_text.data(), length, i);
    if (step == 1 && m_text[static_cast<size_t>(i)] == from) {
      m_text[static_cast<size_t>(i)] = to;
      ++count;
    }
    i += step;
  }
  return count;
}

int CString::Replace(const char* from, const char* to) {
  const size_t fromLength = std::strlen(from);
  if (fromLength == 0) return 0;
  std::string result;
  int count = 0;
  const int length = GetLength();
  for (int i = 0; i < length;) {
    if (m_text.compare(static_cast<size_t>(i), fromLength, from) == 0) {
      result += to;
      i += static_cast<int>(fromLength);
      ++count;
      continue;
    }
    const int step = CharLengthAt(m_text.data(), length, i);
    result.append(m_text, static_cast<size_t>(i), static_cast<size_t>(step));
    i += step;
  }
  m_text.swap(result);
  return count;
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

namespace {

#ifdef _WIN32
// Windows' own C runtime formats the integers and texts that the program
// formats exactly as the standard one does; the runtime's portable
// replacement would add its floating-point code to the program's size.
int MeasureFormatted(const char* format, va_list args) { return _vscprintf(format, args); }
void WriteFormatted(char* buffer, size_t size, const char* format, va_list args) {
  _vsnprintf(buffer, size, format, args);
}
#else
int MeasureFormatted(const char* format, va_list args) { return std::vsnprintf(nullptr, 0, format, args); }
void WriteFormatted(char* buffer, size_t size, const char* format, va_list args) {
  std::vsnprintf(buffer, size, format, args);
}
#endif

}  // namespace

void CString::FormatV(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int needed = MeasureFormatted(format, measure);
  va_end(measure);
  if (needed < 0) {
    m_text.clear();
    return;
  }
  std::string buffer(static_cast<size_t>(needed) + 1, '\0');
  WriteFormatted(&buffer[0], buffer.size(), format, args);
  buffer.resize(static_cast<size_t>(needed));
  m_text.swap(buffer);
}

char* CString::GetBuffer(int minLength) {
  if (minLength < GetLength()) minLength = GetLength();
  m_text.resize(static_cast<size_t>(minLength) + 1, '\0');
  return &m_text[0];
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::strlen(m_text.c_str()));
  if (static_cast<size_t>(newLength) > m_text.size()) newLength = static_cast<int>(m_text.size());
  m_text.resize(static_cast<size_t>(newLength));
}
