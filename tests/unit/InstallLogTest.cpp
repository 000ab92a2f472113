#include "core/InstallLog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Cp932.h"
#include "tests/support/ScratchFolder.h"

namespace {

// A fresh folder for each test, removed with everything in it afterwards.
class InstallLogTest : public ::testing::Test {
 protected:
  CScratchFolder m_folder;
  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    m_dir = m_folder.Path();
    m_log = m_dir + "/TslUnInst.log";
  }

  void WriteLog(const std::string& bytes) {
    std::ofstream out(m_log, std::ios::binary);
    out << bytes;
  }
  std::string ReadBytes() const {
    std::ifstream in(m_log, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static std::vector<std::string> ReadAll(CLogReader& reader) {
    std::vector<std::string> lines;
    CString line;
    while (reader.ReadLine(line)) lines.push_back(line.Str());
    return lines;
  }
  std::vector<std::string> ReadLines() {
    CLogReader reader(m_log.c_str());
    return ReadAll(reader);
  }

  std::string m_dir;
  std::string m_log;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(InstallLogTest, LongLinesArriveInPiecesOf511Bytes) {
  struct Case {
    size_t length;
    Lines expected;
  };
  const std::string piece(511, 'a');
  const Case cases[] = {
      // The line end of an exactly full piece arrives alone and keeps its first byte.
      {511, {piece, "\n", "next"}},
      {512, {piece, "a", "next"}},
      {1023, {piece, piece, "a", "next"}},
      {1024, {piece, piece, "aa", "next"}},
      {510, {std::string(510, 'a'), "next"}},
  };
  for (const Case& c : cases) {
    WriteLog(std::string(c.length, 'a') + "\nnext\n");
    EXPECT_EQ(c.expected, ReadLines()) << c.length;
  }
}

TEST_F(InstallLogTest, PieceOfALongLineIsARecordWhenItBeginsWithATag) {
  WriteLog(std::string(511, 'x') + "Make Dir: plugins\n");
  const Lines lines = ReadLines();
  ASSERT_EQ(2u, lines.size());
  CString argument;
  EXPECT_FALSE(GetRecordArgument(CString(lines[0].c_str()), kTagMakeDir, argument));
  EXPECT_TRUE(GetRecordArgument(CString(lines[1].c_str()), kTagMakeDir, argument));
  EXPECT_EQ(CString("plugins"), argument);
}

TEST_F(InstallLogTest, TrailingBytesUpToBlankAreCutButNeverTheFirst) {
  struct Case {
    const char* bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"Make Dir: sub \t \r\n", {"Make Dir: sub"}},
      {"File Copy: a.txt\r\nFile Del: b.txt\r\n", {"File Copy: a.txt", "File Del: b.txt"}},
      {"name\x01\x1f\x7f\x1f\n", {"name\x01\x1f\x7f"}},
      // Bytes above 0x7F are text, not control bytes.
      {"dir\xE9\n", {"dir\xE9"}},
      {"C:\\\x95\x5C \n", {"C:\\\x95\x5C"}},
      {"\n", {"\n"}},
      {"\t\t\n", {"\t"}},
      {"   \n", {" "}},
      {"\r\n", {"\r"}},
      {" Make Dir: sub  \n", {" Make Dir: sub"}},
      // A last line without a line end is still a line.
      {"File Copy: a.txt\nMake Dir: sub", {"File Copy: a.txt", "Make Dir: sub"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    WriteLog(c.bytes);
    EXPECT_EQ(c.expected, ReadLines()) << c.bytes;
  }
}

TEST_F(InstallLogTest, TagWithAnEmptyArgumentIsNeverRecognised) {
  WriteLog("Make Dir: \nShell Link: \t\nMake Dir: x\n");
  CLogReader reader(m_log.c_str());
  CString line, argument;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(CString("Make Dir:"), line);
  EXPECT_FALSE(GetRecordArgument(line, kTagMakeDir, argument));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_FALSE(IsRecordOf(line, kTagShellLink));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_TRUE(GetRecordArgument(line, kTagMakeDir, argument));
  EXPECT_EQ(CString("x"), argument);
}

TEST_F(InstallLogTest, RewindStartsAnotherPassOverTheSameFile) {
  WriteLog("Shell Link: C:\\a.lnk\nMade Dir: C:\\G\n");
  CLogReader reader(m_log.c_str());
  const Lines first = ReadAll(reader);
  EXPECT_EQ((Lines{"Shell Link: C:\\a.lnk", "Made Dir: C:\\G"}), first);
  CString line;
  EXPECT_FALSE(reader.ReadLine(line));
  reader.Rewind();
  EXPECT_EQ(first, ReadAll(reader));
  // Also from the middle of a pass.
  reader.Rewind();
  ASSERT_TRUE(reader.ReadLine(line));
  reader.Rewind();
  EXPECT_EQ(first, ReadAll(reader));
}

TEST_F(InstallLogTest, MissingFileReadsAsNothing) {
  CLogReader reader((m_dir + "/install.log").c_str());
  EXPECT_FALSE(reader.IsOpen());
  CString line("untouched");
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_EQ(CString("untouched"), line);
  reader.Rewind();
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST_F(InstallLogTest, EmptyFileOpensAndReadsNothing) {
  WriteLog("");
  CLogReader reader(m_log.c_str());
  EXPECT_TRUE(reader.IsOpen());
  CString line;
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST_F(InstallLogTest, AppendedRecordsStayWholeAfterALastLineWithoutLineEnd) {
  WriteLog("File Copy: a.txt");
  AppendLogLine(m_log.c_str(), "");
  AppendLogLine(m_log.c_str(), "Made Dir: C:\\Programs\\Tessaly 6");
  EXPECT_EQ("File Copy: a.txt\nMade Dir: C:\\Programs\\Tessaly 6\n", ReadBytes());
  EXPECT_EQ((Lines{"File Copy: a.txt", "Made Dir: C:\\Programs\\Tessaly 6"}), ReadLines());
}

TEST_F(InstallLogTest, AppendAfterALineEndLeavesAnEmptyLineBetween) {
  WriteLog("File Copy: a.txt\n");
  AppendLogLine(m_log.c_str(), "");
  AppendLogLine(m_log.c_str(), "Shell Link: C:\\a.lnk");
  EXPECT_EQ("File Copy: a.txt\n\nShell Link: C:\\a.lnk\n", ReadBytes());
  EXPECT_EQ((Lines{"File Copy: a.txt", "\n", "Shell Link: C:\\a.lnk"}), ReadLines());
}

TEST_F(InstallLogTest, AppendMakesAMissingFileAndDropsWhatCannotBeWritten) {
  AppendLogLine(m_log.c_str(), "Made Dir: C:\\G");
  EXPECT_EQ("Made Dir: C:\\G\n", ReadBytes());
  const std::string unreachable = m_dir + "/no such folder/TslUnInst.log";
  AppendLogLine(unreachable.c_str(), "Made Dir: C:\\G");
  EXPECT_NE(0, access(unreachable.c_str(), F_OK));
}

TEST(InstallLogRecordTest, TagsMatchOnlyAtTheStartInExactCase) {
  struct Case {
    const char* line;
    const char* tag;
    bool expected;
  };
  const Case cases[] = {
      {"Make Dir: sub", kTagMakeDir, true},
      {"make dir: sub", kTagMakeDir, false},
      {"MAKE DIR: sub", kTagMakeDir, false},
      {" Make Dir: sub", kTagMakeDir, false},
      {"Make Dir:sub", kTagMakeDir, false},
      {"Make Dir:", kTagMakeDir, false},
      {"Made Dir: C:\\G", kTagMakeDir, false},
      {"File Copy x64: a.dll", kTagFileCopy, false},
      {"File Copy x64: a.dll", kTagFileCopyX64, true},
      {"File Copy ind: a.dll", kTagFileCopyInd, true},
      {"File Copy: a.dll", kTagFileCopyInd, false},
      {"File Overwrite: *.tmp", kTagFileOverwrite, true},
      {"File Del: old.exe", kTagFileDel, true},
      {"Shell Link: C:\\a.lnk", kTagShellLink, true},
      {"Shell Link:  C:\\a.lnk", kTagShellLink, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsRecordOf(CString(c.line), c.tag)) << c.line << " / " << c.tag;
}

TEST(InstallLogRecordTest, ArgumentIsEverythingBehindTheTag) {
  CString argument("untouched");
  EXPECT_FALSE(GetRecordArgument(CString("File Del: x"), kTagFileCopy, argument));
  EXPECT_EQ(CString("untouched"), argument);
  EXPECT_TRUE(GetRecordArgument(CString("Shell Link: C:\\P\\G\\a.lnk"), kTagShellLink, argument));
  EXPECT_EQ(CString("C:\\P\\G\\a.lnk"), argument);
  // A second blank behind the colon belongs to the name.
  EXPECT_TRUE(GetRecordArgument(CString("File Del:  old.exe"), kTagFileDel, argument));
  EXPECT_EQ(CString(" old.exe"), argument);
}

TEST(InstallLogRecordTest, NoteIsCutAtTheFirstBarBetweenBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"File Del: old.exe | note", "File Del: old.exe"},
      {"a | b | c", "a"},
      {"a|b", "a|b"},
      {"a |b", "a |b"},
      {"a| b", "a| b"},
      {"a  |  b", "a "},
      {" | ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CString(c.second), CutAtNote(CString(c.first))) << c.first;
}

TEST(InstallLogRecordTest, ArrowSplitsSourceAndInstalledName) {
  struct Case {
    const char* argument;
    bool split;
    const char* name;
    const char* installedName;
  };
  const Case cases[] = {
      {"a.txt>b.txt", true, "a.txt", "b.txt"},
      {"a.txt \t> \t b.txt", true, "a.txt", "b.txt"},
      {"a.txt\r\n\v\f>\r\n\v\fb.txt", true, "a.txt", "b.txt"},
      {"  a.txt > b.txt  ", true, "  a.txt", "b.txt  "},
      {"a>b>c", true, "a", "b>c"},
      {"a>", true, "a", ""},
      {">b", true, "", "b"},
      {"x.dll", false, "", ""},
  };
  for (const Case& c : cases) {
    CString name, installedName;
    EXPECT_EQ(c.split, SplitAtArrow(CString(c.argument), name, installedName)) << c.argument;
    EXPECT_EQ(CString(c.name), name) << c.argument;
    EXPECT_EQ(CString(c.installedName), installedName) << c.argument;
    EXPECT_EQ(CString(c.split ? c.name : c.argument), GetSourceName(CString(c.argument))) << c.argument;
    EXPECT_EQ(CString(c.split ? c.installedName : c.argument), GetInstalledName(CString(c.argument))) << c.argument;
  }
}

TEST(InstallLogRecordTest, ArrowSplitKeepsDoubleByteCharacters) {
  ScopedCp932 cp932;
  CString name, installedName;
  ASSERT_TRUE(SplitAtArrow(CString("\x95\x5C > \x95\x5C.txt"), name, installedName));
  EXPECT_EQ(CString("\x95\x5C"), name);
  EXPECT_EQ(CString("\x95\x5C.txt"), installedName);
}

TEST(InstallLogRecordTest, RemovalNameIsTheInstalledNameBeforeAnyNote) {
  struct Case {
    const char* line;
    const char* tag;
    const char* expected;
  };
  const Case cases[] = {
      {"File Copy: a.txt>b.txt", kTagFileCopy, "b.txt"},
      {"File Copy: a.txt", kTagFileCopy, "a.txt"},
      {"File Copy: a.txt  >  b.txt", kTagFileCopy, "b.txt"},
      {"File Del: old.exe | note", kTagFileDel, "old.exe"},
      // The cut comes first: a ">" behind the note has no effect.
      {"File Del: old.exe | x>y", kTagFileDel, "old.exe"},
      {"File Copy x64: a.dll>b.dll | 64-bit only", kTagFileCopyX64, "b.dll"},
      {"File Copy ind: plugins\\*.dll", kTagFileCopyInd, "plugins\\*.dll"},
      {"File Overwrite:  lead.txt", kTagFileOverwrite, " lead.txt"},
      // A note mark that starts in the tag's own blank leaves no name.
      {"File Del: | x", kTagFileDel, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CString(c.expected), GetRemovalName(CString(c.line), c.tag)) << c.line;
}

struct ContainmentCase {
  const char* name;
  bool inside;
};

TEST(InstallLogRecordTest, RecordNamesStayInsideTheInstallFolder) {
  const ContainmentCase cases[] = {
      {"TslyCap6.exe", true},
      {"plugins\\*.dll", true},
      {"plugins/sub/a.txt", true},
      {".\\a.txt", true},
      {"a..b.txt", true},
      {"..a.txt", true},
      {"", true},
      {"..", false},
      {"..\\victim\\*.*", false},
      {"../victim/a.txt", false},
      {"plugins\\..\\..\\a.txt", false},
      {"plugins\\..", false},
      {"...\\a.txt", false},
      {".. \\a.txt", false},
      {". .\\a.txt", false},
      {"\\victim\\a.txt", false},
      {"/victim/a.txt", false},
      {"\\\\server\\share\\a.txt", false},
      {"C:\\victim\\a.txt", false},
      {"C:a.txt", false},
      {"c:/victim/a.txt", false},
      {"a.txt:stream", false},
  };
  for (const ContainmentCase& c : cases) EXPECT_EQ(IsNameInsideFolder(c.name), c.inside) << c.name;
}

TEST(InstallLogRecordTest, ContainmentReadsDoubleByteCharactersWhole) {
  // 0x95 0x5C is one character in code page 932: its trail byte is no
  // backslash, so ".." here is part of a name, not a component of its own.
  const ScopedCp932 codePage;
  EXPECT_TRUE(IsNameInsideFolder("\x95\x5C..\\a.txt"));
  EXPECT_FALSE(IsNameInsideFolder("\x95\x5C\\..\\a.txt"));
}

TEST(InstallLogRecordTest, ShellLinkRecordsNameOnlyShortcuts) {
  const ContainmentCase cases[] = {
      {"C:\\Users\\u\\Start Menu\\Programs\\Tessaly 6\\Tessaly 6.lnk", true},
      {"C:\\Users\\u\\Desktop\\TESSALY 6.LNK", true},
      {"x.Lnk", true},
      {".lnk", true},
      {"C:\\victim\\important.txt", false},
      {"C:\\victim\\a.lnk.txt", false},
      {"C:\\victim\\lnk", false},
      {"C:\\victim\\a.lnk ", false},
      {"C:\\victim\\important.txt:.lnk", false},
      {"", false},
  };
  for (const ContainmentCase& c : cases) EXPECT_EQ(IsShortcutPath(c.name), c.inside) << c.name;
}

// The memory form is read by the same rules as the file: every way a piece
// can end, zero bytes inside a line, and no line end at the end.
TEST_F(InstallLogTest, LogInMemoryReadsAsTheFile) {
  const std::string contents[] = {
      "",
      "\n",
      "File Copy: a.dll\r\nMake Dir: sub \t\r\n\r\n   \nlast",
      std::string(511, 'a') + "\nnext\n",
      std::string(1023, 'b') + "Made Dir: C:\\x\n",
      std::string("File Del: a") + '\0' + "hidden\nFile Del: b\n",
      std::string(600, '\0') + "\n\x01\x02\n",
  };
  for (const std::string& content : contents) {
    WriteLog(content);
    const Lines fromFile = ReadLines();
    CLogReader inMemory(content.data(), content.size());
    ASSERT_TRUE(inMemory.IsOpen());
    EXPECT_EQ(fromFile, ReadAll(inMemory)) << content.size() << " bytes";
    inMemory.Rewind();
    EXPECT_EQ(fromFile, ReadAll(inMemory)) << "second pass, " << content.size() << " bytes";
  }
}
