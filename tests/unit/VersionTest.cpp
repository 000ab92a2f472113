#include "core/Version.h"

#include <gtest/gtest.h>

namespace {
CVersion MakeVersion(int major, int minor, int build, int revision) {
  CVersion version;
  version.m_nMajor = major;
  version.m_nMinor = minor;
  version.m_nBuild = build;
  version.m_nRevision = revision;
  return version;
}
}  // namespace

TEST(VersionTest, NumberAndTexts) {
  struct Case {
    CVersion version;
    uint32_t number;
    const char* text;
    const char* displayText;
  };
  const Case cases[] = {
      {MakeVersion(6, 20, 1, 0), 6200100u, "6.20.01.00", "6.20.01"},
      {MakeVersion(6, 70, 1, 3), 6700103u, "6.70.01.03", "6.70.01"},
      {MakeVersion(6, 5, 0, 0), 6050000u, "6.05.00.00", "6.05.00"},
      {MakeVersion(0, 0, 0, 0), 0u, "0.00.00.00", "0.00.00"},
      {MakeVersion(12, 123, 4, 100), 13230500u, "12.123.04.100", "12.123.04"},
      // 4295 * 10^6 wraps past 2^32 = 4294967296.
      {MakeVersion(4295, 0, 0, 0), 32704u, "4295.00.00.00", "4295.00.00"},
      // 65535 * 1010101 = 66196969035; modulo 2^32 that is 1772459595.
      {MakeVersion(65535, 65535, 65535, 65535), 1772459595u, "65535.65535.65535.65535", "65535.65535.65535"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.number, GetVersionNumber(c.version)) << c.text;
    EXPECT_EQ(CString(c.text), FormatVersion(c.version));
    EXPECT_EQ(CString(c.displayText), FormatDisplayVersion(c.version));
  }
}

TEST(VersionTest, TwoDecimalDigitsPerPartAfterTheFirst) {
  EXPECT_LT(GetVersionNumber(MakeVersion(6, 1, 0, 0)), GetVersionNumber(MakeVersion(6, 20, 0, 0)));
  EXPECT_LT(GetVersionNumber(MakeVersion(6, 20, 1, 99)), GetVersionNumber(MakeVersion(6, 20, 2, 0)));
  EXPECT_EQ(GetVersionNumber(MakeVersion(6, 100, 0, 0)), GetVersionNumber(MakeVersion(7, 0, 0, 0)));
  EXPECT_EQ(GetVersionNumber(MakeVersion(6, 0, 0, 100)), GetVersionNumber(MakeVersion(6, 0, 1, 0)));
  EXPECT_LT(GetVersionNumber(MakeVersion(0, 0, 0, 0)), GetVersionNumber(MakeVersion(0, 0, 0, 1)));
}

TEST(VersionTest, LargeNumbersCompareUnsigned) {
  // 3000.00.00.00 lies above 2^31: still newer than 6.20, not negative.
  EXPECT_GT(GetVersionNumber(MakeVersion(3000, 0, 0, 0)), GetVersionNumber(MakeVersion(6, 20, 0, 0)));
  EXPECT_EQ(3000000000u, GetVersionNumber(MakeVersion(3000, 0, 0, 0)));
}

TEST(VersionTest, SettingsVersionIsTheFileReadLast) {
  CSetupSettings settings;
  settings.m_nVerMajor = 6;
  settings.m_nVerMinor = 20;
  settings.m_nVerBuild = 1;
  settings.m_nVerRevision = 7;
  const CVersion version = GetSettingsVersion(settings);
  EXPECT_EQ(6, version.m_nMajor);
  EXPECT_EQ(20, version.m_nMinor);
  EXPECT_EQ(1, version.m_nBuild);
  EXPECT_EQ(7, version.m_nRevision);
  EXPECT_EQ(0u, GetVersionNumber(GetSettingsVersion(CSetupSettings())));
}
