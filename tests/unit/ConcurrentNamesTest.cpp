// Which names of one folder search may be placed at the same time: only
// those that no other placement of the search can touch under any spelling.
#include <gtest/gtest.h>

#include <vector>

#include "install/ConcurrentNames.h"

namespace {

struct NamesCase {
  const char* what;
  std::vector<CString> names;
  std::vector<char> together;
};

TEST(ConcurrentNamesTest, OnlyPlainNamesSpelledOnceArePlacedTogether) {
  const NamesCase cases[] = {
      {"plain names", {"a.bin", "b.bin", "readme.txt", "Setup Notes (1).txt"}, {1, 1, 1, 1}},
      {"a name again in another case: the second waits", {"Data.bin", "x.bin", "DATA.BIN", "data.bin"},
       {1, 1, 0, 0}},
      {"names that replacing a file uses beside it",
       {"app.exe.old", "app.exe.OLD2", "app.exe.New", "app.exe", "old", "new.txt", "x.older"},
       {0, 0, 0, 1, 1, 1, 1}},
      {"a tilde may be another file's short name", {"PROGRA~1.TXT", "~tslnew.tmp", "a~b"}, {0, 0, 0}},
      {"dots and blanks that Windows drops", {"name.", "name ", ".hidden", "a b"}, {0, 0, 1, 1}},
      {"bytes outside printable ASCII", {"caf\xc3\xa9.txt", "\x83\x5c.txt", "tab\t.txt", "del\x7f"},
       {0, 0, 0, 0}},
      {"an empty name", {""}, {0}},
      {"none", {}, {}},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.together, MarkNamesPlaceableTogether(c.names));
  }
}

}  // namespace
