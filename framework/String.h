#pragma once
// The program's text type: ANSI bytes in the system code page, aware of
// double-byte characters (see Mbcs.h), so a trail byte is never taken for
// a backslash, slash or blank. Lengths and positions count bytes.
#include <cstdarg>
#include <string>

class CString {
 public:
  CString() = default;
  CString(const char* text);  // NOLINT: converts like the literals it replaces
  CString(const char* bytes, int length);
  explicit CString(const std::string& text) : m_text(text) {}

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  const char* GetString() const { return m_text.c_str(); }
  operator const char*() const { return m_text.c_str(); }  // NOLINT: Win32 calls take it as is
  const std::string& Str() const { return m_text; }
  char GetAt(int pos) const { return m_text[static_cast<size_t>(pos)]; }

  CString& operator=(const char* text);
  CString& operator+=(const CString& other);
  CString& operator+=(const char* text);
  CString& operator+=(char ch);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char* b);
  friend CString operator+(const char* a, const CString& b);
  friend CString operator+(const CString& a, char b);

  // Byte-wise comparisons.
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  int Compare(const char* text) const;
  // Ignores the case of single-byte ASCII letters only.
  int CompareNoCase(const char* text) const;

  // Positions of whole characters only; -1 when not found.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  bool StartsWith(const char* prefix) const;
  bool EndsWith(char ch) const;  // the last character is ch (single-byte)

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  // ASCII letters of single-byte characters; double-byte characters stay.
  CString& MakeLower();
  CString& MakeUpper();

  // White space: blank, tab, line feed, vertical tab, form feed, carriage return.
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& TrimLeft(const char* set);
  CString& TrimRight(const char* set);

  // Single-byte characters only; returns how many were replaced.
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);

  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);

  // Raw access for APIs that fill a buffer: at least minLength bytes plus a
  // terminator; ReleaseBuffer(-1) takes the length up to the first zero byte.
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  bool IsCharStart(int pos) const;
  std::string m_text;
};
