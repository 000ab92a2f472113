#include "core/FileVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InstanceIdentity.h"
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

// What the running-copies check reads from a process image: the names of
// each language of its version record.
struct NamesCase {
  std::string m_strPath;
  const char* m_pszCompany;
  const char* m_pszProduct;
  const char* m_pszOriginalFile;
  bool m_bInstance;
};

TEST(FileVersionNamesTest, ReadsTheNamesThatTellAnInstance) {
  const NamesCase cases[] = {
      {BuiltFile("\\setup.exe"), "Corvantis Technology LLC", "Tessaly 6", "setup.exe", true},
      {StandIn("6.20.1.0"), "Corvantis Technology LLC", "Tessaly 6", "TslyCap6.exe", true},
      {BuiltFile("\\sfx.exe"), "Corvantis Technology LLC", "Tessaly 6", "sfx.exe", false},
      {BuiltFile("\\other-vendor\\setup.exe"), "Northwind Imaging Ltd", "PixelPort 3", "setup.exe", false},
      {BuiltFile("\\same-product\\setup.exe"), "Northwind Imaging Ltd", "Tessaly 6", "setup.exe", false},
      {BuiltFile("\\same-company\\setup.exe"), "Corvantis Technology LLC", "Tessaly Viewer 2", "setup.exe", false},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.m_strPath);
    const std::vector<CVersionNames> names = ReadFileVersionNames(c.m_strPath.c_str());
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(c.m_pszCompany, names[0].m_strCompany.Str());
    EXPECT_EQ(c.m_pszProduct, names[0].m_strProduct.Str());
    EXPECT_EQ(c.m_pszOriginalFile, names[0].m_strOriginalFile.Str());
    EXPECT_EQ(c.m_bInstance, IsInstanceVersion(names));
  }
}

TEST(FileVersionNamesTest, NoVersionRecordGivesNoNames) {
  for (const std::string& path : {StandIn("noversion"), StandIn("missing-build"), std::string("")}) {
    EXPECT_TRUE(ReadFileVersionNames(path.c_str()).empty()) << path;
  }
}

}  // namespace
