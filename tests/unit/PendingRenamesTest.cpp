#include "core/PendingRenames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The value's bytes for pairs of source and target, as Windows writes them.
std::string ValueOf(const std::vector<std::string>& strings) {
  std::string value;
  for (const std::string& text : strings) value += text + '\0';
  return value + '\0';
}

TEST(PendingRenamesTest, TakesOutTheLastPairOfThatSourceAndTarget) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* source;
    const char* target;
    std::vector<std::string> after;  // empty: unchanged
  };
  const std::vector<std::string> earlier = {"\\??\\C:\\x.old", "", "\\??\\C:\\y.new", "!\\??\\C:\\y"};
  const std::vector<Case> cases = {
      {"deletion, prefix and case differ",
       {"\\??\\C:\\x.old", "", "\\??\\C:\\App\\a.dll", ""},
       "c:\\app\\A.DLL", "",
       {"\\??\\C:\\x.old", ""}},
      {"move", {"\\??\\C:\\a.dll.new", "\\??\\C:\\a.dll", "\\??\\C:\\z", ""}, "C:\\a.dll.new", "C:\\a.dll",
       {"\\??\\C:\\z", ""}},
      {"move that replaces", {"\\??\\C:\\y.new", "!\\??\\C:\\y"}, "C:\\y.new", "C:\\y", {""}},
      {"the later of two alike",
       {"\\??\\C:\\a", "", "\\??\\C:\\b", "", "\\??\\C:\\a", ""},
       "C:\\a", "",
       {"\\??\\C:\\a", "", "\\??\\C:\\b", ""}},
      {"a move is no deletion", earlier, "C:\\y.new", "", {}},
      {"a deletion is no move", earlier, "C:\\x.old", "C:\\x", {}},
      {"target of a pair is no source", earlier, "C:\\y", "", {}},
      {"empty value", {}, "C:\\a", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value = c.before.empty() ? std::string() : ValueOf(c.before);
    const std::string before = value;
    const bool expected = !c.after.empty();
    EXPECT_EQ(expected, RemoveLastPendingPair(value, c.source, c.target));
    if (!expected) {
      EXPECT_EQ(before, value);
    } else if (c.after == std::vector<std::string>{""}) {
      EXPECT_EQ(std::string(1, '\0'), value);
    } else {
      EXPECT_EQ(ValueOf(c.after), value);
    }
  }
}

TEST(PendingRenamesTest, ValueWithoutItsLastZeroByte) {
  std::string value = std::string("\\??\\C:\\a") + '\0' + '\0' + "\\??\\C:\\b" + '\0' + '\0';
  EXPECT_TRUE(RemoveLastPendingPair(value, "C:\\b", ""));
  EXPECT_EQ(std::string("\\??\\C:\\a") + '\0' + '\0', value);
}

}  // namespace

TEST(PendingRenamesTest, FindsADeletionOfThePathOnly) {
  using namespace std::string_literals;
  const std::string value = "\\??\\C:\\App\\a.old\0\0"s                 // deletion of a.old
                            "\\??\\C:\\App\\b.new\0!\\??\\C:\\App\\b.dll\0"s  // b.new replaces b.dll
                            "\0"s;
  EXPECT_TRUE(HasPendingDeletion(value, "C:\\App\\a.old"));
  EXPECT_TRUE(HasPendingDeletion(value, "c:\\app\\A.OLD"));
  EXPECT_FALSE(HasPendingDeletion(value, "C:\\App\\b.new"));  // moved, not deleted
  EXPECT_FALSE(HasPendingDeletion(value, "C:\\App\\b.dll"));  // a target is no source
  EXPECT_FALSE(HasPendingDeletion(value, "C:\\App\\a.ol"));
  EXPECT_FALSE(HasPendingDeletion(std::string(), "C:\\App\\a.old"));
  // A list cut short after the source names no deletion.
  EXPECT_FALSE(HasPendingDeletion("\\??\\C:\\App\\c.old"s, "C:\\App\\c.old"));
}
