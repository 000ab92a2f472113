#pragma once
// A small owning wide string for the stub. std::wstring's members live
// compiled in the C++ runtime, with its exception tables, and would
// triple the stub's size; this one is built in the program's own flags.
#include <cstddef>
#include <vector>

class WideText {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  WideText() : m_chars(1, L'\0') {}
  WideText(const wchar_t* text) : WideText(text, LengthOf(text)) {}  // NOLINT: literals convert
  WideText(const wchar_t* text, std::size_t length) : m_chars(text, text + length) { m_chars.push_back(L'\0'); }
  WideText(std::size_t count, wchar_t c) : m_chars(count, c) { m_chars.push_back(L'\0'); }

  const wchar_t* c_str() const { return m_chars.data(); }
  wchar_t* data() { return m_chars.data(); }
  std::size_t size() const { return m_chars.size() - 1; }
  bool empty() const { return size() == 0; }
  wchar_t operator[](std::size_t i) const { return m_chars[i]; }
  wchar_t& operator[](std::size_t i) { return m_chars[i]; }
  wchar_t back() const { return m_chars[size() - 1]; }
  void pop_back() { m_chars.erase(m_chars.end() - 2); }
  void resize(std::size_t length) {
    m_chars.resize(length);
    m_chars.push_back(L'\0');
  }
  wchar_t* begin() { return m_chars.data(); }
  wchar_t* end() { return m_chars.data() + size(); }
  const wchar_t* begin() const { return m_chars.data(); }
  const wchar_t* end() const { return m_chars.data() + size(); }

  WideText& operator+=(const WideText& other) { return Append(other.c_str(), other.size()); }
  WideText& operator+=(const wchar_t* text) { return Append(text, LengthOf(text)); }
  WideText& operator+=(wchar_t c) { return Append(&c, 1); }
  friend WideText operator+(WideText left, const WideText& right) { return left += right; }
  friend WideText operator+(WideText left, const wchar_t* right) { return left += right; }
  friend WideText operator+(const wchar_t* left, const WideText& right) { return WideText(left) += right; }

  bool operator==(const WideText& other) const { return m_chars == other.m_chars; }
  bool operator!=(const WideText& other) const { return !(*this == other); }
  bool operator==(const wchar_t* text) const { return *this == WideText(text); }
  bool operator!=(const wchar_t* text) const { return !(*this == text); }

  WideText substr(std::size_t start, std::size_t count = npos) const {
    if (start > size()) start = size();
    if (count > size() - start) count = size() - start;
    return WideText(c_str() + start, count);
  }
  std::size_t find(wchar_t c, std::size_t from = 0) const {
    for (std::size_t i = from; i < size(); ++i)
      if (m_chars[i] == c) return i;
    return npos;
  }
  // The last position holding one of `set`'s characters.
  std::size_t find_last_of(const wchar_t* set) const {
    for (std::size_t i = size(); i-- > 0;)
      for (const wchar_t* s = set; *s != L'\0'; ++s)
        if (m_chars[i] == *s) return i;
    return npos;
  }

 private:
  static std::size_t LengthOf(const wchar_t* text) {
    std::size_t length = 0;
    while (text[length] != L'\0') ++length;
    return length;
  }
  WideText& Append(const wchar_t* text, std::size_t length) {
    m_chars.pop_back();
    m_chars.insert(m_chars.end(), text, text + length);
    m_chars.push_back(L'\0');
    return *this;
  }

  std::vector<wchar_t> m_chars;  // always ends with one L'\0'
};
