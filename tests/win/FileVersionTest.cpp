#include "app/FileVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "app/SetupSettings.h"

namespace {

std::string StandIn(const char* build) {
  return std::string(TSL_WIN_BUILD_DIR) + "\\demo\\" + build + "\\TslyCap6.exe";
}

std::string VersionRead() {
  return std::to_string(SetupSettings.m_nVerMajor) + "." + std::to_string(SetupSettings.m_nVerMinor) + "." +
         std::to_string(SetupSettings.m_nVerBuild) + "." + std::to_string(SetupSettings.m_nVerRevision);
}

TEST(FileVersionTest, ReadsAllFourPartsOfEachStandIn) {
  for (const char* version : {"6.20.1.0", "6.1.0.0", "6.100.0.0", "7.0.0.0", "6.2.1.3", "6.2.1.0"}) {
    ReadFileVersion(StandIn(version).c_str());
    EXPECT_EQ(version, VersionRead()) << StandIn(version);
  }
}

TEST(FileVersionTest, NoVersionInformationGivesZerosAfterAnEarlierRead) {
  for (const std::string& path : {StandIn("noversion"), StandIn("missing-build"), std::string("")}) {
    ReadFileVersion(StandIn("6.2.1.3").c_str());
    ASSERT_EQ("6.2.1.3", VersionRead());
    ReadFileVersion(path.c_str());
    EXPECT_EQ("0.0.0.0", VersionRead()) << "after reading " << path;
  }
}

}  // namespace
