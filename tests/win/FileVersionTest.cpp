#include "core/FileVersion.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/support/BuildFolder.h"


namespace {

std::string StandIn(const char* build) {
  return BuiltFile("\\demo\\") + build + "\\TslyCap6.exe";
}

std::string VersionRead(const char* path) {
  const CVersion version = ReadFileVersion(path);
  return std::to_string(version.m_nMajor) + "." + std::to_string(version.m_nMinor) + "." +
         std::to_string(version.m_nBuild) + "." + std::to_string(version.m_nRevision);
}

TEST(FileVersionTest, ReadsAllFourPartsOfEachStandIn) {
  for (const char* version : {"6.20.1.0", "6.1.0.0", "6.100.0.0", "7.0.0.0", "6.2.1.3", "6.2.1.0"}) {
    EXPECT_EQ(version, VersionRead(StandIn(version).c_str())) << StandIn(version);
  }
}

TEST(FileVersionTest, NoVersionInformationGivesZerosAfterAnEarlierRead) {
  for (const std::string& path : {StandIn("noversion"), StandIn("missing-build"), std::string("")}) {
    ASSERT_EQ("6.2.1.3", VersionRead(StandIn("6.2.1.3").c_str()));
    EXPECT_EQ("0.0.0.0", VersionRead(path.c_str())) << "after reading " << path;
  }
}

}  // namespace
