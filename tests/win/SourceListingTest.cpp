#include "install/SourceListing.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Handles.h"
#include "tests/win/RemovalTestSupport.h"

namespace {

// What one search yields, entry by entry, or its error.
struct Found {
  std::vector<std::string> m_entries;  // name, attributes and size of each
  DWORD m_error = ERROR_SUCCESS;
};

std::string Describe(const WIN32_FIND_DATAA& entry) {
  return std::string(entry.cFileName) + " attributes " + std::to_string(entry.dwFileAttributes) + " size " +
         std::to_string(entry.nFileSizeLow);
}

Found SearchedByWindows(const std::string& path) {
  Found found;
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(path.c_str(), &entry));
  if (!search) {
    found.m_error = GetLastError();
    return found;
  }
  do {
    found.m_entries.push_back(Describe(entry));
  } while (FindNextFileA(search.Get(), &entry));
  return found;
}

Found SearchedThrough(const std::string& path, CSourceListing* listing) {
  Found found;
  CFileSearch search(path.c_str(), listing);
  if (!search.IsFound()) {
    found.m_error = GetLastError();
    return found;
  }
  do {
    found.m_entries.push_back(Describe(search.Entry()));
  } while (search.Next());
  return found;
}

class SourceListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    for (const char* file : {"setup\\Alpha.txt", "setup\\beta.DLL", "setup\\two words.txt", "setup\\caf\xe9.txt",
                             "setup\\sub\\Gamma.png", "setup\\b.txt"})
      ASSERT_TRUE(m_tree.MakeFile(file, std::string("bytes of ") + file));
    ASSERT_TRUE(m_tree.MakeFolders("setup\\Docs"));
  }
  std::string Setup(const std::string& relative) const { return m_tree.PathOf("setup\\" + relative); }

  CTempTree m_tree;
};

// Whatever the listing answers is what Windows' own search answers: the
// name as the folder spells it, its attributes and size, the same entries
// in the same order, or the same error.
TEST_F(SourceListingTest, EverySearchAnswersAsWindowsOwnSearch) {
  char shortName[MAX_PATH] = "";
  ASSERT_GT(GetShortPathNameA(Setup("two words.txt").c_str(), shortName, sizeof shortName), 0u);
  const std::string shortPath = shortName;
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"a name as it is spelled", Setup("Alpha.txt")},
      {"a name in other letter case", Setup("ALPHA.TXT")},
      {"the name of a folder", Setup("docs")},
      {"a name in a subfolder", Setup("SUB\\gamma.PNG")},
      {"a name with a blank", Setup("Two Words.txt")},
      {"a missing name", Setup("missing.txt")},
      {"a name in a missing folder", Setup("nowhere\\Alpha.txt")},
      {"a name with a letter outside ASCII", Setup("CAF\xc9.TXT")},
      {"a trailing dot", Setup("Alpha.txt.")},
      {"a trailing blank", Setup("Alpha.txt ")},
      {"a short name", shortPath},
      {"a wildcard", Setup("*.txt")},
      {"a question mark", Setup("?.txt")},
      {"a name that is a prefix of another", Setup("Alpha")},
  };
  CSourceListing listing;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.path);
    const Found expected = SearchedByWindows(c.path);
    const Found actual = SearchedThrough(c.path, &listing);
    EXPECT_EQ(actual.m_entries, expected.m_entries);
    EXPECT_EQ(actual.m_error, expected.m_error);
  }
}

// A plain name comes from the folder as it was first read, and only a
// name the listing lacks is searched: a file removed since is still
// answered from the listing, one added since is found by the search.
TEST_F(SourceListingTest, AFolderIsReadOnceAndANameItLacksIsSearched) {
  CSourceListing listing;
  ASSERT_TRUE(CFileSearch(Setup("Alpha.txt").c_str(), &listing).IsFound());
  ASSERT_TRUE(DeleteFileA(Setup("beta.DLL").c_str()));
  ASSERT_TRUE(m_tree.MakeFile("setup\\late.txt"));

  CFileSearch removed(Setup("BETA.dll").c_str(), &listing);
  ASSERT_TRUE(removed.IsFound());
  EXPECT_STREQ(removed.Entry().cFileName, "beta.DLL");
  EXPECT_FALSE(removed.Next());
  EXPECT_TRUE(CFileSearch(Setup("late.txt").c_str(), &listing).IsFound());
  // Without a listing every search is Windows' own.
  EXPECT_FALSE(CFileSearch(Setup("beta.DLL").c_str(), nullptr).IsFound());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
