#include "core/RenameSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A section buffer of the real size on the heap, so that the sanitizer sees
// any byte read or written past it.
class CSectionBuffer {
 public:
  explicit CSectionBuffer(const std::vector<std::string>& entries = {}) : m_bytes(kRenameSectionBufferSize, '\0') {
    size_t pos = 0;
    for (const std::string& entry : entries) {
      m_bytes.replace(pos, entry.size(), entry);
      pos += entry.size() + 1;
    }
  }
  char* Data() { return &m_bytes[0]; }
  const std::string& Bytes() const { return m_bytes; }
  bool Append(const std::string& key, const std::string& value) {
    return AppendSectionEntry(Data(), m_bytes.size(), key.c_str(), value.c_str());
  }
  // The entries up to the zero byte that ends the list.
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    size_t pos = 0;
    while (pos < m_bytes.size() && m_bytes[pos] != '\0') {
      const size_t end = m_bytes.find('\0', pos);
      entries.push_back(m_bytes.substr(pos, end - pos));
      pos = end + 1;
    }
    return entries;
  }

 private:
  std::string m_bytes;
};

// Entries of at most 100 bytes each until the section holds exactly `length`
// bytes with their zero bytes (the last entry takes what is left).
std::vector<std::string> EntriesFilling(size_t length) {
  std::vector<std::string> entries;
  size_t used = 0;
  int n = 0;
  while (used < length) {
    size_t size = std::min<size_t>(100, length - used);
    if (length - used - size < 8 && length - used - size > 0) size = length - used;  // no tiny tail entry
    std::string entry = "NUL=C:\\f" + std::to_string(n++) + "=";
    entry.resize(size - 1, 'x');
    entries.push_back(entry);
    used += size;
  }
  return entries;
}

TEST(RenameSectionTest, EmptySectionTakesTheEntryAtTheStart) {
  CSectionBuffer section;
  EXPECT_EQ(0, FindSectionEnd(section.Data(), kRenameSectionBufferSize));
  ASSERT_TRUE(section.Append("NUL", "C:\\Program Files\\Tessaly 6\\TslyCap6.exe.old"));
  const std::string expected = std::string("NUL=C:\\Program Files\\Tessaly 6\\TslyCap6.exe.old") + '\0' + '\0';
  EXPECT_EQ(expected, section.Bytes().substr(0, expected.size()));
  EXPECT_EQ(static_cast<long>(expected.size() - 1), FindSectionEnd(section.Data(), kRenameSectionBufferSize));
}

TEST(RenameSectionTest, EntriesKeepTheirOrderBeforeTheNewOne) {
  CSectionBuffer section({"NUL=C:\\a.old", "C:\\t.dll=C:\\t.dll.new", "NUL=C:\\b.old"});
  ASSERT_TRUE(section.Append("C:\\x\\y.exe", "C:\\x\\y.exe.new"));
  ASSERT_TRUE(section.Append("NUL", "C:\\z"));
  EXPECT_EQ((std::vector<std::string>{"NUL=C:\\a.old", "C:\\t.dll=C:\\t.dll.new", "NUL=C:\\b.old",
                                      "C:\\x\\y.exe=C:\\x\\y.exe.new", "NUL=C:\\z"}),
            section.Entries());
  // Nothing but zero bytes behind the list.
  const long end = FindSectionEnd(section.Data(), kRenameSectionBufferSize);
  EXPECT_EQ(std::string(kRenameSectionBufferSize - static_cast<size_t>(end), '\0'),
            section.Bytes().substr(static_cast<size_t>(end)));
}

TEST(RenameSectionTest, EntryFitsExactlyOrIsDroppedWithTheBufferUntouched) {
  // "NUL=" and a value of v bytes need v + 4 bytes, one zero byte for the
  // entry and one for the list.
  struct Case {
    size_t sectionLength;
    size_t valueLength;
    bool fits;
  };
  const size_t size = kRenameSectionBufferSize;
  for (const Case c : {Case{0, size - 6, true}, Case{0, size - 5, false}, Case{size - 106, 100, true},
                       Case{size - 105, 100, false}, Case{size - 104, 100, false}, Case{size - 7, 1, true},
                       Case{size - 6, 1, false}}) {
    CSectionBuffer section(EntriesFilling(c.sectionLength));
    ASSERT_EQ(static_cast<long>(c.sectionLength), FindSectionEnd(section.Data(), size));
    const std::vector<std::string> before = section.Entries();
    const std::string bytesBefore = section.Bytes();
    const std::string value(c.valueLength, 'v');

    const bool appended = section.Append("NUL", value);

    EXPECT_EQ(c.fits, appended) << "section " << c.sectionLength << ", value " << c.valueLength;
    if (c.fits) {
      std::vector<std::string> expected = before;
      expected.push_back("NUL=" + value);
      EXPECT_EQ(expected, section.Entries());
      EXPECT_EQ(static_cast<long>(size - 1), FindSectionEnd(section.Data(), size));
    } else {
      EXPECT_EQ(bytesBefore, section.Bytes());
    }
  }
}

TEST(RenameSectionTest, FullOrUnendedSectionTakesNothing) {
  const size_t size = kRenameSectionBufferSize;
  // As the profile functions leave a section too long for the buffer: the
  // last entry cut, two zero bytes at the very end.
  CSectionBuffer cut(EntriesFilling(size - 2));
  ASSERT_EQ(static_cast<long>(size - 2), FindSectionEnd(cut.Data(), size));
  // One entry that ends in the last byte: no room for the list's zero.
  std::string oneEntry(size - 1, 'k');
  oneEntry[3] = '=';
  CSectionBuffer noListEnd({oneEntry});
  // No zero byte at all.
  CSectionBuffer noZero;
  std::fill(noZero.Data(), noZero.Data() + size, 'z');

  for (CSectionBuffer* section : {&cut, &noListEnd, &noZero}) {
    const std::string before = section->Bytes();
    EXPECT_FALSE(section->Append("a", "b"));
    EXPECT_FALSE(section->Append("", ""));
    EXPECT_EQ(before, section->Bytes());
  }
  EXPECT_EQ(-1, FindSectionEnd(noListEnd.Data(), size));
  EXPECT_EQ(-1, FindSectionEnd(noZero.Data(), size));
}

TEST(RenameSectionTest, SmallBuffers) {
  // Bounds hold for any buffer size, down to none at all.
  std::vector<char> none;
  EXPECT_EQ(-1, FindSectionEnd(none.data(), 0));
  EXPECT_FALSE(AppendSectionEntry(none.data(), 0, "", ""));

  std::vector<char> three(3, '\0');
  ASSERT_TRUE(AppendSectionEntry(three.data(), three.size(), "", ""));
  EXPECT_EQ((std::vector<char>{'=', '\0', '\0'}), three);
  EXPECT_FALSE(AppendSectionEntry(three.data(), three.size(), "", ""));

  std::vector<char> five(5, '\0');
  EXPECT_FALSE(AppendSectionEntry(five.data(), five.size(), "ab", "c"));
  EXPECT_EQ(std::vector<char>(5, '\0'), five);
  ASSERT_TRUE(AppendSectionEntry(five.data(), five.size(), "a", "b"));
  EXPECT_EQ((std::vector<char>{'a', '=', 'b', '\0', '\0'}), five);
}

}  // namespace

TEST(RenameSectionTest, RemovingTakesOutTheLastMatchingEntryOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string key, value;
    bool removed;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"only entry", {"NUL=C:\\a"}, "NUL", "C:\\a", true, {}},
      {"between others",
       {"NUL=C:\\x", "C:\\t=C:\\t.new", "NUL=C:\\y"},
       "C:\\t", "C:\\t.new", true,
       {"NUL=C:\\x", "NUL=C:\\y"}},
      {"the later of two alike", {"NUL=C:\\a", "NUL=C:\\b", "NUL=C:\\a"}, "NUL", "C:\\a", true,
       {"NUL=C:\\a", "NUL=C:\\b"}},
      {"value that only begins alike", {"NUL=C:\\ab"}, "NUL", "C:\\a", false, {"NUL=C:\\ab"}},
      {"key that only begins alike", {"NULL=C:\\a"}, "NUL", "C:\\a", false, {"NULL=C:\\a"}},
      {"empty section", {}, "NUL", "C:\\a", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSectionBuffer section(c.before);
    EXPECT_EQ(c.removed, RemoveLastSectionEntry(section.Data(), kRenameSectionBufferSize, c.key.c_str(),
                                                c.value.c_str()));
    EXPECT_EQ(c.after, section.Entries());
  }
}

TEST(RenameSectionTest, RemovingFromAFullSectionKeepsItsEnd) {
  std::vector<std::string> entries = EntriesFilling(kRenameSectionBufferSize - 1);
  CSectionBuffer section(entries);
  const std::string last = entries.back();
  const size_t equals = last.find('=');
  ASSERT_TRUE(RemoveLastSectionEntry(section.Data(), kRenameSectionBufferSize, last.substr(0, equals).c_str(),
                                     last.substr(equals + 1).c_str()));
  entries.pop_back();
  EXPECT_EQ(entries, section.Entries());
  // An unended list is not searched.
  std::string unended(kRenameSectionBufferSize, 'x');
  EXPECT_FALSE(RemoveLastSectionEntry(&unended[0], unended.size(), "x", "x"));
}
