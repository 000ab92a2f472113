#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "TestResource.h"
#include "framework/ResourceString.h"
#include "framework/WinApp.h"

namespace {
// The generated strings: id 5000 + length, the digits 0-9 repeated.
constexpr UINT kLengthStringBase = 5000;
constexpr int kLengths[] = {TSL_LENGTH_STRINGS};

std::string Digits(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}
}  // namespace

TEST(ResourceStringTest, LoadsWholeStringsOfEveryLength) {
  for (int length : kLengths) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Digits(length), AfxLoadString(kLengthStringBase + length).Str());
  }
  EXPECT_EQ("Hello from the string table", AfxLoadString(IDS_HELLO).Str());
}

TEST(ResourceStringTest, MissingStringIsEmpty) {
  EXPECT_TRUE(AfxLoadString(4999).IsEmpty());
  EXPECT_TRUE(LoadStringInto(4999, 128).IsEmpty());
}

TEST(ResourceStringTest, BoundedLoadKeepsWithinTheBuffer) {
  struct Case {
    UINT id;
    int bufferBytes;
    std::string expected;
  };
  const Case cases[] = {
      {IDS_TEN, 128, "abcdefghij"},
      {IDS_TEN, 11, "abcdefghij"},  // exactly fits with its terminator
      {IDS_TEN, 10, "abcdefghi"},
      {IDS_TEN, 2, "a"},
      {IDS_TEN, 1, ""},
      {IDS_TEN, 0, ""},
      {IDS_TEN, -3, ""},
      {kLengthStringBase + 3000, 256, Digits(255)},
      {kLengthStringBase + 3000, 3001, Digits(3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " in " << c.bufferBytes);
    EXPECT_EQ(c.expected, LoadStringInto(c.id, c.bufferBytes).Str());
  }
}

TEST(ResourceStringTest, StringsComeFromTheResourceModule) {
  // A module without this program's string table.
  AfxSetResourceHandle(GetModuleHandleA("kernel32.dll"));
  const CString elsewhere = AfxLoadString(kLengthStringBase + 256);
  AfxSetResourceHandle(nullptr);
  EXPECT_NE(Digits(256), elsewhere.Str());
  EXPECT_EQ(Digits(256), AfxLoadString(kLengthStringBase + 256).Str());
}
