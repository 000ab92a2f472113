#pragma once
// A text read in pieces the way fgets gives them: up to and including a line
// end, or one byte less than the buffer, always followed by a zero byte. The
// text is a file opened for reading in text mode, or bytes in memory that
// stand for what such a file gives, so that both are split by one rule.
#include <cstddef>
#include <cstdio>

class CTextPieces {
 public:
  // A file that cannot be opened gives no pieces.
  static CTextPieces OpenFile(const char* path);
  // The bytes are not copied: they must outlive the object.
  static CTextPieces InMemory(const char* bytes, size_t size);

  CTextPieces(CTextPieces&& other) noexcept;
  CTextPieces& operator=(CTextPieces&& other) noexcept;
  CTextPieces(const CTextPieces&) = delete;
  CTextPieces& operator=(const CTextPieces&) = delete;
  ~CTextPieces();

  bool IsOpen() const { return m_pFile != nullptr || m_pBytes != nullptr; }
  // False at the end of the text, with the buffer's contents undefined.
  // bufferSize counts the zero byte and is at least 2.
  bool Next(char* buffer, int bufferSize);
  // Back to the first piece.
  void Rewind();

 private:
  CTextPieces() = default;
  void Close();

  FILE* m_pFile = nullptr;
  const char* m_pBytes = nullptr;
  size_t m_nSize = 0;
  size_t m_nPos = 0;
};
