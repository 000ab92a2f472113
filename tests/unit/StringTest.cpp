#include "framework/String.h"

#include <gtest/gtest.h>

#include "tests/support/Cp932.h"

// 0x95 0x5C is one code page 932 character whose trail byte is a backslash.
const char kHyouPath[] = "C:\\\x95\x5C\\x.exe";

TEST(CStringTest, FindsOnlyWholeCharacters) {
  ScopedCp932 cp932;
  CString path(kHyouPath);
  EXPECT_EQ(2, path.Find('\\'));
  EXPECT_EQ(5, path.ReverseFind('\\'));
  EXPECT_EQ(-1, CString("\x95\x5C").Find('\\'));
  EXPECT_EQ(-1, CString("\x95\x5C").Find("\\"));
  EXPECT_TRUE(CString("a\x95\x5C").EndsWith('\x5C') == false);
}

TEST(CStringTest, SingleByteWithoutLeadByteTest) {
  CString path(kHyouPath);
  EXPECT_EQ(4, path.Find('\\', 3));
  EXPECT_EQ(5, path.ReverseFind('\\'));
  EXPECT_TRUE(CString("a\x95\x5C").EndsWith('\\'));
}

TEST(CStringTest, LowerCaseLeavesTrailBytes) {
  ScopedCp932 cp932;
  CString text("AB\x83\x41Z");  // 0x83 0x41: trail byte 'A'
  text.MakeLower();
  EXPECT_EQ(CString("ab\x83\x41z"), text);
}

TEST(CStringTest, TrimRightKeepsTrailByteThatLooksLikeSet) {
  ScopedCp932 cp932;
  CString text("x\x95\x5C\\\\");
  text.TrimRight("\\");
  EXPECT_EQ(CString("x\x95\x5C"), text);
}

TEST(CStringTest, FormatAndParts) {
  CString text;
  text.Format("%d.%02d.%02d", 6, 70, 1);
  EXPECT_EQ(CString("6.70.01"), text);
  EXPECT_EQ(CString("6.7"), text.Left(3));
  EXPECT_EQ(CString("01"), text.Right(2));
  EXPECT_EQ(CString("70.01"), text.Mid(2));
  EXPECT_EQ(CString(""), text.Mid(20));
  EXPECT_EQ(0, CString("ABC").CompareNoCase("abc"));
}

TEST(CStringTest, TrimLeftStopsAtADoubleByteCharacter) {
  ScopedCp932 cp932;
  CString text("\\\x95\x5Cx");
  text.TrimLeft("\\\x95");
  EXPECT_EQ(CString("\x95\x5Cx"), text);
}

TEST(CStringTest, EmptyTextIsFoundAtTheNextCharacterStart) {
  ScopedCp932 cp932;
  const CString text("a\x95\x5C");
  EXPECT_EQ(0, text.Find(""));
  EXPECT_EQ(1, text.Find("", 1));
  EXPECT_EQ(3, text.Find("", 2));  // not inside the double-byte character
  EXPECT_EQ(3, text.Find("", 3));
  EXPECT_EQ(-1, text.Find("", 4));
  EXPECT_EQ(0, CString().Find(""));
}
