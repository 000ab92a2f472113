#include "core/RestartOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RenameSection.h"
#include "tests/support/DelayedOperations.h"
#include "tests/win/PlacementFixture.h"

namespace {

std::string IniWith(const std::vector<std::string>& renameEntries) {
  std::string text = "[before]\r\nkey=one\r\n[rename]\r\n";
  for (const std::string& entry : renameEntries) text += entry + "\r\n";
  return text + "[after]\r\nkey=two\r\n";
}

// Delete entries of 100 bytes (with their zero byte) until `length` bytes.
std::vector<std::string> EntriesOfLength(size_t length) {
  std::vector<std::string> entries;
  for (size_t used = 0; used < length; used += 100) {
    std::string entry = "NUL=C:\\stale\\f" + std::to_string(entries.size()) + ".";
    entry.resize(std::min<size_t>(100, length - used) - 1, 'x');
    entries.push_back(entry);
  }
  return entries;
}

class RestartOperationsTest : public ::testing::Test {
 protected:
  void TearDown() override { RemovePendingOperationsUnder(m_folder.Path()); }
  std::vector<PendingOperation> Pending() const {
    std::vector<PendingOperation> ours;
    for (const PendingOperation& operation : ReadPendingOperations())
      if (LiesUnder(operation.m_strSource, m_folder.Path())) ours.push_back(operation);
    return ours;
  }
  CScratchFolder m_folder;
};

TEST_F(RestartOperationsTest, DelayedOperationsAreRecordedInTheirOrder) {
  const std::string a = m_folder.PathOf("a.old"), b = m_folder.PathOf("b.dll"), c = m_folder.PathOf("c.tmp");
  ASSERT_TRUE(WriteFileBytes(a, "a"));
  ASSERT_TRUE(WriteFileBytes(b + ".new", "b"));
  ScheduleDeleteAtRestart(a.c_str());
  ScheduleMoveAtRestart((b + ".new").c_str(), b.c_str());
  EXPECT_TRUE(TryScheduleDeleteAtRestart(c.c_str()));
  EXPECT_EQ((std::vector<PendingOperation>{{a, ""}, {b + ".new", b}, {c, ""}}), Pending());
  // Nothing happens before the restart.
  EXPECT_EQ("a", ReadFileBytes(a));
  EXPECT_EQ("b", ReadFileBytes(b + ".new"));
}

TEST_F(RestartOperationsTest, NewEntryFollowsTheEntriesOfTheSection) {
  struct Case {
    const char* name;
    std::string fileContent;  // empty: no file
    std::vector<std::string> entriesBefore;
  };
  const std::vector<std::string> earlier = {"NUL=C:\\first.old", "C:\\t.exe=C:\\t.exe.new", "NUL=C:\\second.old"};
  for (const Case& c : std::vector<Case>{{"no file", "", {}},
                                         {"no section", "[other]\r\nkey=1\r\n", {}},
                                         {"empty section", "[rename]\r\n[other]\r\nkey=1\r\n", {}},
                                         {"entries", IniWith(earlier), earlier}}) {
    SCOPED_TRACE(c.name);
    const std::string ini = m_folder.PathOf(std::string(c.name) + ".ini");
    if (!c.fileContent.empty()) {
      ASSERT_TRUE(WriteFileBytes(ini, c.fileContent));
    }

    EXPECT_TRUE(AppendRenameEntry(ini.c_str(), "NUL", "C:\\Program Files\\Tessaly 6\\TslyCap6.exe.old"));
    EXPECT_TRUE(AppendRenameEntry(ini.c_str(), "C:\\Program Files\\Tessaly 6\\Tsl.dll",
                                  "C:\\Program Files\\Tessaly 6\\Tsl.dll.new"));

    std::vector<std::string> expected = c.entriesBefore;
    expected.push_back("NUL=C:\\Program Files\\Tessaly 6\\TslyCap6.exe.old");
    expected.push_back("C:\\Program Files\\Tessaly 6\\Tsl.dll=C:\\Program Files\\Tessaly 6\\Tsl.dll.new");
    EXPECT_EQ(expected, ReadRenameEntries(ini));
    // In the file itself, in that order, and the other sections as they were.
    const std::string text = ReadFileBytes(ini);
    size_t pos = text.find("[rename]");
    ASSERT_NE(std::string::npos, pos) << text;
    for (const std::string& entry : expected) {
      pos = text.find(entry, pos);
      ASSERT_NE(std::string::npos, pos) << entry << " in\n" << text;
    }
    if (c.fileContent.find("[other]") != std::string::npos) {
      char value[16] = {};
      GetPrivateProfileStringA("other", "key", "", value, sizeof value, ini.c_str());
      EXPECT_STREQ("1", value);
    }
    if (c.entriesBefore.size()) {
      EXPECT_NE(std::string::npos, text.find("[before]\r\nkey=one")) << text;
      EXPECT_NE(std::string::npos, text.find("[after]\r\nkey=two")) << text;
    }
  }
}

TEST_F(RestartOperationsTest, SectionThatWouldNotFitKeepsEveryEntry) {
  // An entry "NUL=" + v bytes needs v + 5 bytes with its zero byte, and the
  // list one more zero byte, all within the section buffer.
  struct Case {
    size_t sectionLength;
    size_t valueLength;
    bool fits;
  };
  const size_t size = kRenameSectionBufferSize;
  for (const Case c : {Case{16000, size - 16000 - 6, true}, Case{16000, size - 16000 - 5, false},
                       Case{size - 2, 0, false}, Case{20000, 0, false}}) {
    SCOPED_TRACE("section of " + std::to_string(c.sectionLength) + " bytes, value of " +
                 std::to_string(c.valueLength));
    const std::string ini = m_folder.PathOf("section" + std::to_string(c.sectionLength) + "-" +
                                        std::to_string(c.valueLength) + ".ini");
    const std::vector<std::string> entries = EntriesOfLength(c.sectionLength);
    ASSERT_TRUE(WriteFileBytes(ini, IniWith(entries)));
    ASSERT_EQ(entries, ReadRenameEntries(ini));
    const std::string before = ReadFileBytes(ini);
    const std::string value(c.valueLength, 'v');

    EXPECT_EQ(c.fits, AppendRenameEntry(ini.c_str(), "NUL", value.c_str()));

    if (c.fits) {
      std::vector<std::string> expected = entries;
      expected.push_back("NUL=" + value);
      EXPECT_EQ(expected, ReadRenameEntries(ini));
    } else {
      EXPECT_EQ(before, ReadFileBytes(ini));
    }
  }
}

// When Windows refuses a delayed operation (here: a path too long for it),
// the entry lands in the "rename" section of WININIT.INI in the Windows folder.
class WininitFallbackTest : public RestartOperationsTest {
 protected:
  CSavedWininit m_wininit;
  const std::string m_strWininit = m_wininit.Path();
};

TEST_F(WininitFallbackTest, RefusedOperationsGoToTheRenameSection) {
  ASSERT_TRUE(WriteFileBytes(m_strWininit, "[rename]\r\nNUL=C:\\earlier.tmp\r\n"));
  const std::string tooLong = m_folder.PathOf(std::string(300, 'l'));
  const std::string target = m_folder.PathOf("target.dll");
  ASSERT_FALSE(MoveFileExA(tooLong.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));

  ScheduleDeleteAtRestart(tooLong.c_str());
  ScheduleMoveAtRestart(tooLong.c_str(), target.c_str());

  EXPECT_EQ((std::vector<std::string>{"NUL=C:\\earlier.tmp", "NUL=" + tooLong, target + "=" + tooLong}),
            ReadRenameEntries("WININIT.INI"));
  EXPECT_TRUE(Pending().empty());
}

}  // namespace

namespace {

// Only Windows 9x reads WININIT.INI: there an entry is a scheduled
// operation; on the NT family it is written all the same but counts for
// nothing, and a replacement made only of such entries is no replacement.
TEST_F(WininitFallbackTest, EntriesCountOnlyWhereWindowsReadsThem) {
  const std::string tooLong = m_folder.PathOf(std::string(300, 'l'));
  const std::string target = m_folder.PathOf("target.dll");
  for (const bool bWindows9x : {false, true}) {
    SCOPED_TRACE(bWindows9x ? "Windows 9x" : "NT family");
    ASSERT_TRUE(WriteFileBytes(m_strWininit, "[rename]\r\n"));
    CWindowsFamily family(bWindows9x);

    EXPECT_EQ(bWindows9x, TryScheduleDeleteAtRestart(tooLong.c_str()));
    EXPECT_EQ(bWindows9x, TryScheduleMoveAtRestart(tooLong.c_str(), target.c_str()));
    EXPECT_EQ(bWindows9x, ScheduleReplacementAtRestart(tooLong.c_str(), tooLong.c_str()));

    EXPECT_EQ((std::vector<std::string>{"NUL=" + tooLong, target + "=" + tooLong, "NUL=" + tooLong,
                                        tooLong + "=" + tooLong}),
              ReadRenameEntries("WININIT.INI"));
    EXPECT_TRUE(Pending().empty());
  }
}

}  // namespace

namespace {

// Windows keeps its list of delayed operations under two value names, the
// second once the first is full; a pair is taken back from either.
TEST_F(RestartOperationsTest, TakenBackFromEitherValueOfWindowsList) {
  const std::string gone = m_folder.PathOf("gone.old"), kept = m_folder.PathOf("kept.old");
  for (const char* valueName : {"PendingFileRenameOperations", "PendingFileRenameOperations2"}) {
    SCOPED_TRACE(valueName);
    UniqueRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                           key.Receive()));
    const std::vector<std::string> before = ReadMultiString(key.Get(), valueName);
    std::string list;
    for (const std::string& text : before) list += text + '\0';
    for (const std::string& path : {gone, kept}) list += "\\??\\" + path + '\0' + '\0';
    list += '\0';
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.Get(), valueName, 0, REG_MULTI_SZ,
                                            reinterpret_cast<const BYTE*>(list.data()), static_cast<DWORD>(list.size())));

    EXPECT_TRUE(TakeBackRestartOperation(gone.c_str(), nullptr));
    std::vector<std::string> expected = before;
    for (const std::string& text : {"\\??\\" + kept, std::string()}) expected.push_back(text);
    EXPECT_EQ(expected, ReadMultiString(key.Get(), valueName));
    EXPECT_FALSE(TakeBackRestartOperation(gone.c_str(), nullptr)) << "taken back twice";

    if (before.empty()) {
      RegDeleteValueA(key.Get(), valueName);
    } else {
      std::string saved;
      for (const std::string& text : before) saved += text + '\0';
      saved += '\0';
      RegSetValueExA(key.Get(), valueName, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(saved.data()),
                     static_cast<DWORD>(saved.size()));
    }
  }
}

}  // namespace
