// The log reader and the record helpers on arbitrary log contents, read from
// memory through the same piece reader that reads the files: the reading,
// not the disk, is what is measured.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/InstallLog.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const char* const kTags[] = {kTagFileCopy, kTagFileCopyX64, kTagFileCopyInd, kTagFileOverwrite,
                             kTagFileDel,  kTagMakeDir,     kTagMadeDir,     kTagShellLink};

// The lines every reader must see: pieces up to a line end or 511 bytes,
// each read as a C string, trailing bytes of 0x20 and below cut but the first.
std::vector<std::string> ExpectedLines(const std::string& bytes) {
  // Works on bytes alone, whatever the code page. 600 bytes without a line end give two lines, of
  // 511 and 89 bytes.
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && end - pos < 511)
      if (bytes[end++] == '\n') break;
    std::string piece = bytes.substr(pos, end - pos);
    pos = end;
    // A zero byte drops the rest of its piece, not of the log, as pos has already moved on: "ab",
    // zero, "cd\nef" gives "ab" and "ef". A piece that starts with a zero byte still counts as an
    // empty line.
    piece = piece.substr(0, piece.find('\0'));
    // The first byte stays even when it is blank, so a lone "\n" is read as "\n". The unsigned
    // cast below keeps bytes from 0x80 up from counting as negative and being cut.
    size_t length = piece.size();
    while (length > 1 && static_cast<unsigned char>(piece[length - 1]) <= 0x20) --length;
    lines.push_back(piece.substr(0, length));
  }
  return lines;
}

// Leaves the reader at its end; another pass needs Rewind first.
std::vector<std::string> ReadAll(CLogReader& reader) {
  std::vector<std::string> lines;
  CString line;
  while (reader.ReadLine(line)) lines.push_back(line.Str());
  return lines;
}

// strchr also finds the terminator, so a zero byte must be ruled out first.
bool IsWhiteSpace(char ch) { return ch != '\0' && std::strchr(" \t\r\n\v\f", ch) != nullptr; }

// Every line is tried with every tag, so the helpers must also cope with lines that are no record
// at all.
void CheckRecordHelpers(const CString& line) {
  const std::string& text = line.Str();
  for (const char* tag : kTags) {
    const bool isRecord = text.compare(0, std::strlen(tag), tag) == 0;
    FuzzCheck(IsRecordOf(line, tag) == isRecord, "tag test is an exact prefix test");
    CString argument;
    FuzzCheck(GetRecordArgument(line, tag, argument) == isRecord, "argument only for a record");
    // The argument is the whole rest of the line, with nothing trimmed.
    if (isRecord) FuzzCheck(std::string(tag) + argument.Str() == text, "tag and argument make the line");
    const CString removalName = GetRemovalName(line, tag);
    FuzzCheck(removalName.GetLength() <= line.GetLength(), "removal name is part of the line");
  }

  const CString kept = CutAtNote(line);
  FuzzCheck(text.compare(0, kept.Str().size(), kept.Str()) == 0, "note cut keeps a prefix");
  // Anything cut off must begin with the bar and its blanks: "a | b" keeps "a", and " | " stands
  // at position 1.
  if (kept.GetLength() < line.GetLength())
    FuzzCheck(text.compare(kept.Str().size(), 3, " | ") == 0, "note cut at a bar between blanks");

  CString name, installedName;
  if (SplitAtArrow(line, name, installedName)) {
    FuzzCheck(text.compare(0, name.Str().size(), name.Str()) == 0, "source name starts the argument");
    // The white space test applies only if the last character is a single byte; a blank value that
    // is the second half of a character belongs to it and may stay. The length test first keeps
    // back() off an empty string.
    FuzzCheck(name.GetLength() == 0 || LastCharStart(name.Str()) != name.GetLength() - 1 ||
                  !IsWhiteSpace(name.Str().back()),
              "source name has no trailing white space");
    FuzzCheck(installedName.IsEmpty() || !IsWhiteSpace(installedName.Str()[0]),
              "installed name has no leading white space");
    // The size comparison guards the subtraction from wrapping.
    FuzzCheck(text.size() >= installedName.Str().size() &&
                  text.compare(text.size() - installedName.Str().size(), std::string::npos, installedName.Str()) == 0,
              "installed name ends the argument");
    FuzzCheck(GetSourceName(line) == name && GetInstalledName(line) == installedName, "split helpers agree");
  } else {
    FuzzCheck(GetSourceName(line) == line && GetInstalledName(line) == line, "no arrow keeps the argument");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the code page and the rest is the log, so a one-byte input tests an
  // empty log, which must open as well.
  ChooseCodePage(data[0] & 1);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  CLogReader reader(bytes.data(), bytes.size());
  FuzzCheck(reader.IsOpen(), "a log in memory opens");
  const std::vector<std::string> lines = ReadAll(reader);
  FuzzCheck(lines == ExpectedLines(bytes), "lines follow the reading rules");
  for (const std::string& line : lines) {
    FuzzCheck(line.size() <= 511, "at most 511 bytes per line");
    CheckRecordHelpers(CString(line));
  }
  // ReadAll has used the reader up; this also shows that no state of the first pass leaks into the
  // second.
  reader.Rewind();
  FuzzCheck(ReadAll(reader) == lines, "a second pass reads the same lines");
  return 0;
}
