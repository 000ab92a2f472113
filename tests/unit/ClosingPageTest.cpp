#include "app/ClosingPage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace {

class ClosingPageTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

  CString WriteShortcut(const std::string& content) {
    const std::string path = m_folder.Path() + "/HomePage.url";
    std::ofstream(path, std::ios::binary) << content;
    return CString(path.c_str());
  }

  CScratchFolder m_folder;
};

}  // namespace

TEST_F(ClosingPageTest, QueryOfTheFirstHttpUrlLine) {
  struct Case {
    const char* name;
    std::string content;
    const char* query;
  };
  const std::string longLine = "URL=http://www.corvantis.com/" + std::string(300, 'a') + "?late=1\n";
  const Case cases[] = {
      {"query", "[InternetShortcut]\nURL=http://www.corvantis.com/p?ref=box&v=6\n", "?ref=box&v=6"},
      {"crlf line end", "[InternetShortcut]\r\nURL=http://www.corvantis.com/p?ref=cd\r\nIconIndex=0\r\n", "?ref=cd"},
      {"from the first question mark", "URL=http://x/?a=1?b=2\n", "?a=1?b=2"},
      {"last line without line end", "URL=http://x/?tail", "?tail"},
      {"no question mark on the first url line", "URL=http://x/page\nURL=http://y/?second=1\n", ""},
      {"https does not count", "URL=https://x/?secure=1\nURL=http://y/?plain=1\n", "?plain=1"},
      {"tag in other case does not count", "url=http://x/?lower=1\n", ""},
      {"indented line does not count", " URL=http://x/?indented=1\n", ""},
      {"no url line", "[InternetShortcut]\nIconIndex=0\n", ""},
      {"empty file", "", ""},
      // The rest of a line longer than the buffer is no line of its own.
      {"continuation of a long line", "X=" + std::string(300, 'b') + "URL=http://x/?hidden=1\nURL=http://y/?seen=1\n",
       "?seen=1"},
      // A first url line longer than the buffer is looked at in its first piece only.
      {"long url line", longLine, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CString(c.query), ReadHomePageQuery(WriteShortcut(c.content))) << c.name;
    CTextPieces inMemory = CTextPieces::InMemory(c.content.data(), c.content.size());
    EXPECT_EQ(CString(c.query), ReadHomePageQuery(inMemory)) << c.name << ", in memory";
  }
}

TEST_F(ClosingPageTest, MissingShortcutHasNoQuery) {
  EXPECT_EQ(CString(), ReadHomePageQuery((m_folder.Path() + "/none.url").c_str()));
}

TEST(ClosingPageAddressTest, PageByUpgradeAndQuery) {
  struct Case {
    bool upgrade;
    const char* query;
    const char* address;
  };
  const Case cases[] = {
      {false, "?ref=box&v=6", "http://www.corvantis.com/tspro/InstScript.asp?ref=box&v=6"},
      {false, "", "http://www.corvantis.com/tspro/installed.asp"},
      {true, "?ref=box", "http://www.corvantis.com/tspro/installed.asp"},
      {true, "", "http://www.corvantis.com/tspro/installed.asp"},
      // Nothing of the file's text can end the address or add to a command line.
      {false, "?a=\"b c\"", "http://www.corvantis.com/tspro/InstScript.asp?a=%22b%20c%22"},
      {false, "?a=<x>|y^\\z\t\x01\xE9%41", "http://www.corvantis.com/tspro/InstScript.asp?a=%3Cx%3E%7Cy%5E%5Cz%09%01%E9%41"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.address), GetClosingPageAddress(c.upgrade, c.query)) << c.upgrade << " " << c.query;
}
