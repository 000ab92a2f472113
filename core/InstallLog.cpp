#include "core/InstallLog.h"

#include <cstdio>
#include <cstring>

#include "framework/Mbcs.h"

bool AppendLogLine(const char* logPath, const char* text) {
  FILE* log = std::fopen(logPath, "a");
  if (log == nullptr) return false;
  const bool written = std::fputs(text ? text : "", log) >= 0 && std::fputc('\n', log) != EOF;
  return std::fclose(log) == 0 && written;
}

CLogReader::CLogReader(const char* logPath) : m_pieces(CTextPieces::OpenFile(logPath)) {}

CLogReader::CLogReader(const char* bytes, size_t size) : m_pieces(CTextPieces::InMemory(bytes, size)) {}

bool CLogReader::ReadLine(CString& line) {
  char buffer[kLineBufferSize];
  if (!m_pieces.Next(buffer, sizeof buffer)) return false;
  size_t length = std::strlen(buffer);
  while (length > 1 && static_cast<unsigned char>(buffer[length - 1]) <= 0x20) --length;
  line = CString(buffer, static_cast<int>(length));
  return true;
}

void CLogReader::Rewind() { m_pieces.Rewind(); }

bool IsRecordOf(const CString& line, const char* tag) { return line.StartsWith(tag); }

bool GetRecordArgument(const CString& line, const char* tag, CString& argument) {
  if (!IsRecordOf(line, tag)) return false;
  argument = line.Mid(static_cast<int>(std::strlen(tag)));
  return true;
}

CString CutAtNote(const CString& line) {
  const int note = line.Find(" | ");
  return note < 0 ? line : line.Left(note);
}

bool SplitAtArrow(const CString& argument, CString& name, CString& installedName) {
  const int arrow = argument.Find('>');
  if (arrow < 0) return false;
  name = argument.Left(arrow);
  name.TrimRight();
  installedName = argument.Mid(arrow + 1);
  installedName.TrimLeft();
  return true;
}

CString GetSourceName(const CString& argument) {
  CString name, installedName;
  return SplitAtArrow(argument, name, installedName) ? name : argument;
}

CString GetInstalledName(const CString& argument) {
  CString name, installedName;
  return SplitAtArrow(argument, name, installedName) ? installedName : argument;
}

CString GetRemovalName(const CString& line, const char* tag) {
  const CString kept = CutAtNote(line);
  // A note mark inside the tag's own trailing blank leaves no name at all.
  const int tagLength = static_cast<int>(std::strlen(tag));
  return GetInstalledName(kept.Mid(tagLength));
}

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// Windows drops trailing dots and blanks of a component, so "...", ".. " and
// the like climb as ".." does.
bool IsClimbingComponent(const char* begin, int length) {
  int dots = 0;
  for (int i = 0; i < length; ++i) {
    if (begin[i] == '.')
      ++dots;
    else if (begin[i] != ' ')
      return false;
  }
  return dots >= 2;
}

}  // namespace

bool IsNameInsideFolder(const CString& name) {
  const char* text = name.GetString();
  const int length = name.GetLength();
  if (length > 0 && IsSeparator(text[0])) return false;
  int componentStart = 0;
  for (int pos = 0; pos <= length;) {
    if (pos == length || IsSeparator(text[pos])) {
      if (IsClimbingComponent(text + componentStart, pos - componentStart)) return false;
      componentStart = ++pos;
      continue;
    }
    if (text[pos] == ':') return false;
    pos += CharLengthAt(text, length, pos);
  }
  return true;
}

bool IsShortcutPath(const CString& path) {
  const int length = path.GetLength();
  // A colon past the drive's would name a stream of some other file.
  const bool streamNamed = path.Find(':', 2) >= 0;
  return length >= 4 && path.Right(4).CompareNoCase(".lnk") == 0 && !streamNamed;
}
