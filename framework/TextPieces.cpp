#include "framework/TextPieces.h"

#include <cstring>
#include <utility>

namespace {
// A memory text of no bytes still counts as open.
const char kNoBytes[] = "";
}  // namespace

CTextPieces CTextPieces::OpenFile(const char* path) {
  CTextPieces pieces;
  pieces.m_pFile = std::fopen(path, "r");
  return pieces;
}

CTextPieces CTextPieces::InMemory(const char* bytes, size_t size) {
  CTextPieces pieces;
  pieces.m_pBytes = size > 0 ? bytes : kNoBytes;
  pieces.m_nSize = size;
  return pieces;
}

CTextPieces::CTextPieces(CTextPieces&& other) noexcept { *this = std::move(other); }

CTextPieces& CTextPieces::operator=(CTextPieces&& other) noexcept {
  if (this == &other) return *this;
  Close();
  m_pFile = std::exchange(other.m_pFile, nullptr);
  m_pBytes = std::exchange(other.m_pBytes, nullptr);
  m_nSize = std::exchange(other.m_nSize, 0);
  m_nPos = std::exchange(other.m_nPos, 0);
  return *this;
}

CTextPieces::~CTextPieces() { Close(); }

void CTextPieces::Close() {
  if (m_pFile != nullptr) std::fclose(m_pFile);
  m_pFile = nullptr;
}

bool CTextPieces::Next(char* buffer, int bufferSize) {
  if (m_pFile != nullptr) return std::fgets(buffer, bufferSize, m_pFile) != nullptr;
  if (m_pBytes == nullptr || m_nPos >= m_nSize) return false;
  // As fgets: zero bytes are copied like any other, and only a line feed or
  // a full buffer ends the piece.
  const size_t room = static_cast<size_t>(bufferSize) - 1;
  const size_t left = m_nSize - m_nPos;
  const void* lineEnd = std::memchr(m_pBytes + m_nPos, '\n', left < room ? left : room);
  size_t length = left < room ? left : room;
  if (lineEnd != nullptr) length = static_cast<size_t>(static_cast<const char*>(lineEnd) - (m_pBytes + m_nPos)) + 1;
  std::memcpy(buffer, m_pBytes + m_nPos, length);
  buffer[length] = '\0';
  m_nPos += length;
  return true;
}

void CTextPieces::Rewind() {
  if (m_pFile != nullptr) std::rewind(m_pFile);
  m_nPos = 0;
}
