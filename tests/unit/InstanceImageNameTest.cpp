// Which process images may be running instances, and which are unrelated
// programs that inherited a stale entry's id.
#include <gtest/gtest.h>

#include "app/InstanceImageName.h"

namespace {

struct ImageCase {
  const char* m_pszImage;
  bool m_bInstance;
};

class InstanceImageNameTest : public testing::TestWithParam<ImageCase> {};

TEST_P(InstanceImageNameTest, TellsInstancesFromUnrelatedPrograms) {
  EXPECT_EQ(GetParam().m_bInstance, IsInstanceImageName(GetParam().m_pszImage, "D:\\pkg\\Install-Me.exe"));
}

INSTANTIATE_TEST_SUITE_P(
    InstanceImage, InstanceImageNameTest,
    testing::Values(ImageCase{"C:\\Program Files\\Tessaly 6\\TslyCap6.exe", true},
                    ImageCase{"\\Device\\HarddiskVolume2\\Tessaly\\TSLYCAP6.EXE", true},
                    ImageCase{"C:\\Program Files\\Tessaly 6\\TslUnInst.exe", true},
                    ImageCase{"C:\\Users\\a\\AppData\\Local\\Temp\\uni1A2B.tmp", true},
                    ImageCase{"C:\\pkg\\Setup.exe", true},
                    ImageCase{"C:\\pkg\\tessaly-setup.exe.bak.exe", true},
                    ImageCase{"C:\\disk1.setup.exe\\prog.exe", true},
                    ImageCase{"E:\\other\\install-me.EXE", true},  // the running program's own name
                    ImageCase{"C:\\windows\\system32\\notepad.exe", false},
                    ImageCase{"C:\\tools\\TslyCap6.exe.bak", false},
                    ImageCase{"C:\\tools\\xTslyCap6.exe", false},
                    ImageCase{"C:\\Temp\\uni.tmp", false},
                    ImageCase{"C:\\Temp\\uni1A2B.log", false},
                    ImageCase{"C:\\Temp\\abc1A2B.tmp", false},
                    ImageCase{"C:\\setup\\exe.exe", false},
                    ImageCase{"", false},
                    ImageCase{"C:\\folder\\", false}));

TEST(InstanceImageNameOwnTest, EmptyOwnPathMatchesNothingByItself) {
  EXPECT_FALSE(IsInstanceImageName("C:\\a\\b.exe", ""));
  EXPECT_TRUE(IsInstanceImageName("C:\\a\\TslyCap6.exe", ""));
}

}  // namespace
