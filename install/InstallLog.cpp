#include "install/InstallLog.h"

#include <cstdio>
#include <cstring>

void AppendLogLine(const char* logPath, const char* text) {
  FILE* log = std::fopen(logPath, "a");
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", text ? text : "");
  std::fclose(log);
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
