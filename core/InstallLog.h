#pragma once
// The install log and the payload list: one record per line, a tag at the
// first character in exact case and its argument directly behind it.
#include <cstddef>

#include "framework/String.h"
#include "framework/TextPieces.h"

constexpr const char kTagFileCopy[] = "File Copy: ";
constexpr const char kTagFileCopyX64[] = "File Copy x64: ";
constexpr const char kTagFileCopyInd[] = "File Copy ind: ";
constexpr const char kTagFileOverwrite[] = "File Overwrite: ";
constexpr const char kTagFileDel[] = "File Del: ";
constexpr const char kTagMakeDir[] = "Make Dir: ";
constexpr const char kTagMadeDir[] = "Made Dir: ";
constexpr const char kTagShellLink[] = "Shell Link: ";

// Appends text and a line end; the file is made when missing. A log that
// cannot be opened drops the record; false then, or when it was not written.
bool AppendLogLine(const char* logPath, const char* text);

// Reads a log as every reader does: text mode, pieces of at most 511 bytes
// (the rest of a longer line comes as a line of its own), trailing bytes of
// 0x20 and below cut except the first byte. A missing file reads as empty.
class CLogReader {
 public:
  explicit CLogReader(const char* logPath);
  // A log's bytes in memory, as the file would give them: read by the same
  // rules, without the file.
  CLogReader(const char* bytes, size_t size);
  CLogReader(const CLogReader&) = delete;
  CLogReader& operator=(const CLogReader&) = delete;

  bool IsOpen() const { return m_pieces.IsOpen(); }
  // False at the end of the file, or when it could not be opened.
  bool ReadLine(CString& line);
  // Back to the first line, for a further pass over the same file.
  void Rewind();

 private:
  static constexpr int kLineBufferSize = 512;
  CTextPieces m_pieces;
};

// The line begins with the tag, in exact case.
bool IsRecordOf(const CString& line, const char* tag);

// When the line is a record of the tag: its argument, the text behind the tag.
bool GetRecordArgument(const CString& line, const char* tag, CString& argument);

// The line up to its first " | "; what follows is a note for people.
CString CutAtNote(const CString& line);

// Splits "name > installed name" at the first ">": the name without trailing
// white space, the installed name without leading white space. False, and
// both untouched, when there is no ">".
bool SplitAtArrow(const CString& argument, CString& name, CString& installedName);

// The file a copy record takes from the setup folder: the name before any ">".
CString GetSourceName(const CString& argument);

// The file a copy record leaves in the install folder: the installed name
// behind any ">", else the whole argument.
CString GetInstalledName(const CString& argument);

// The name that removal deletes for a file record of the tag: the record is
// cut at its first " | " first, then the installed name is taken.
CString GetRemovalName(const CString& line, const char* tag);

// A name that a file or "Make Dir: " record gives relative to the install
// folder stays inside that folder: it starts at no root, names no drive or
// stream, and has no component that Windows reads as a step up (".." and
// its forms with further dots or trailing blanks). An edited log could
// otherwise make the uninstaller delete anywhere.
bool IsNameInsideFolder(const CString& name);

// The path ends in ".lnk", in any case, and names no stream: the only files
// that "Shell Link: " records ever name.
bool IsShortcutPath(const CString& path);
