// Which version records mark a running instance (the application or this
// program, under any file name), and which mark an unrelated program that
// inherited a stale entry's id.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/InstanceIdentity.h"

namespace {

struct IdentityCase {
  const char* m_pszTestName;
  std::vector<CVersionNames> m_languages;
  bool m_bInstance;
};

std::ostream& operator<<(std::ostream& out, const IdentityCase& c) { return out << c.m_pszTestName; }

CVersionNames Names(const char* company, const char* product, const char* originalFile) {
  return CVersionNames{company, product, originalFile};
}

class InstanceIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(InstanceIdentityTest, TellsInstancesFromUnrelatedPrograms) {
  EXPECT_EQ(GetParam().m_bInstance, IsInstanceVersion(GetParam().m_languages));
}

const char kCompany[] = "Corvantis Technology LLC";
const char kProduct[] = "Tessaly 6";

INSTANTIATE_TEST_SUITE_P(
    InstanceIdentity, InstanceIdentityTest,
    testing::Values(
        IdentityCase{"Application", {Names(kCompany, kProduct, "TslyCap6.exe")}, true},
        IdentityCase{"Setup", {Names(kCompany, kProduct, "setup.exe")}, true},
        // A renamed copy, the installed uninstaller, its temporary copy.
        IdentityCase{"NoOriginalName", {Names(kCompany, kProduct, "")}, true},
        IdentityCase{"SecondLanguageMatches", {Names("Other", "Other", "setup.exe"), Names(kCompany, kProduct, "")}, true},
        IdentityCase{"AnotherVendorsSetup", {Names("Northwind Imaging", "PixelPort 3", "setup.exe")}, false},
        IdentityCase{"SameProductOtherCompany", {Names("Northwind Imaging", kProduct, "setup.exe")}, false},
        IdentityCase{"SameCompanyOtherProduct", {Names(kCompany, "Tessaly 5", "TslyCap5.exe")}, false},
        IdentityCase{"NamesSplitOverLanguages", {Names(kCompany, "", ""), Names("", kProduct, "")}, false},
        IdentityCase{"CompanyInOtherCase", {Names("CORVANTIS TECHNOLOGY LLC", kProduct, "")}, false},
        IdentityCase{"CompanyWithTrailingBlank", {Names("Corvantis Technology LLC ", kProduct, "")}, false},
        IdentityCase{"ShortCompany", {Names("Corvantis", kProduct, "TslyCap6.exe")}, false},
        // The package's stub is setup's parent and never an instance.
        IdentityCase{"PackageStub", {Names(kCompany, kProduct, "sfx.exe")}, false},
        IdentityCase{"PackageStubInCapitals", {Names(kCompany, kProduct, "SFX.EXE")}, false},
        IdentityCase{"NoVersionRecord", {}, false}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return info.param.m_pszTestName; });

struct DeviceCase {
  const char* m_pszDevicePath;
  const char* m_pszDrivePath;  // empty: not on the drive
};

class DevicePathOnDriveTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePathOnDriveTest, MapsOnlyPathsOnTheDevice) {
  EXPECT_EQ(GetParam().m_pszDrivePath,
            DevicePathOnDrive(GetParam().m_pszDevicePath, "C:", "\\Device\\HarddiskVolume1").Str());
}

INSTANTIATE_TEST_SUITE_P(
    InstanceIdentity, DevicePathOnDriveTest,
    testing::Values(DeviceCase{"\\Device\\HarddiskVolume1\\Tessaly\\TslyCap6.exe", "C:\\Tessaly\\TslyCap6.exe"},
                    DeviceCase{"\\device\\harddiskvolume1\\a.exe", "C:\\a.exe"},
                    DeviceCase{"\\Device\\HarddiskVolume10\\a.exe", ""},
                    DeviceCase{"\\Device\\HarddiskVolume1", ""},
                    DeviceCase{"\\Device\\HarddiskVolume2\\a.exe", ""},
                    DeviceCase{"", ""}));

TEST(DevicePathOnDriveEmptyTest, EmptyDeviceMatchesNothing) {
  EXPECT_EQ("", DevicePathOnDrive("\\Device\\HarddiskVolume1\\a.exe", "C:", "").Str());
}

}  // namespace
