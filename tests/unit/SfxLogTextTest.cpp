// The package's own log lines keep a control character on the line exactly
// as setup's lines do: the same text comes out of both, character for
// character, for every ASCII character and the line-break combinations.
#include <gtest/gtest.h>

#include <string>

#include "core/LogFormat.h"
#include "sfx/LogText.h"

namespace {

// Setup's rendering of the text: its line less the time, role and break.
std::string SetupRendering(const std::string& text) {
  const LogTime time = {2027, 1, 2, 3, 4, 5, 6};
  const std::string line = FormatLogLine(time, LogRole::kPackage, text.c_str()).Str();
  const std::string prefix = "2027-01-02 03:04:05.006 package: ";
  EXPECT_EQ(0u, line.find(prefix));
  return line.substr(prefix.size(), line.size() - prefix.size() - 2);
}

std::string PackageRendering(const std::string& text) {
  WideText wide;
  for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  const WideText kept = KeepLogTextOnOneLine(wide);
  std::string narrow;
  for (std::size_t i = 0; i < kept.size(); ++i) narrow += static_cast<char>(kept[i]);
  return narrow;
}

TEST(SfxLogTextTest, EveryControlCharacterIsKeptOnTheLineAsSetupKeepsIt) {
  for (int c = 1; c < 0x80; ++c) {
    const std::string text = std::string("a") + static_cast<char>(c) + "b";
    SCOPED_TRACE(c);
    EXPECT_EQ(SetupRendering(text), PackageRendering(text));
  }
  for (const char* text : {"x\r\ny", "x\ry", "x\n\ry", "x\r", "\r\n", "\r\r\n", "a\tb\x1b[2Jc", "", "plain"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SetupRendering(text), PackageRendering(text));
  }
  // What the shared rendering is, so that both cannot drift together.
  EXPECT_EQ("a?b", PackageRendering("a\x01" "b"));
  EXPECT_EQ("a b", PackageRendering("a\tb"));
  EXPECT_EQ("a\\nb\\nc", PackageRendering("a\r\nb\nc"));
}

}  // namespace
