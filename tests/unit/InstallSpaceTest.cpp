#include "core/InstallSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t kCluster = 4096;

struct Copy {
  uint64_t m_nNew;
  uint64_t m_nReplaced;
};

struct PeakCase {
  const char* m_pszName;
  uint64_t m_nCluster;
  std::vector<Copy> m_copies;
  uint64_t m_nPeak;
};

}  // namespace

TEST(InstallSpaceTest, PeakCountsWholeClustersAndTheMomentBothCopiesExist) {
  const PeakCase cases[] = {
      {"nothing copied", kCluster, {}, 0},
      {"a first installation adds up whole clusters", kCluster, {{1, 0}, {kCluster, 0}, {kCluster + 1, 0}},
       kCluster + kCluster + 2 * kCluster},
      {"an empty file takes no cluster", kCluster, {{0, 0}, {10, 0}}, kCluster},
      {"sizes as they are without a cluster size", 0, {{1, 0}, {4097, 0}}, 4098},
      // The same files again: each new copy stands beside its old file for a moment.
      {"a reinstallation needs its largest file once", kCluster,
       {{3 * kCluster, 3 * kCluster}, {5 * kCluster, 5 * kCluster}, {2 * kCluster, 2 * kCluster}}, 5 * kCluster},
      {"a smaller file frees room for the next", kCluster, {{kCluster, 4 * kCluster}, {4 * kCluster, 0}},
       kCluster},
      {"a larger replacement needs the difference after the old ones", kCluster,
       {{2 * kCluster, kCluster}, {2 * kCluster, kCluster}, {kCluster, 0}}, 3 * kCluster},
      {"a replaced size is rounded as the old file lay", kCluster, {{1, 1}, {kCluster, 0}}, kCluster},
  };
  for (const PeakCase& c : cases) {
    CSpaceNeed need(c.m_nCluster);
    for (const Copy& copy : c.m_copies) need.AddCopy(copy.m_nNew, copy.m_nReplaced);
    EXPECT_EQ(c.m_nPeak, need.GetPeak()) << c.m_pszName;
  }
}

TEST(InstallSpaceTest, HugeSizesDoNotWrapAround) {
  const uint64_t most = std::numeric_limits<uint64_t>::max();
  CSpaceNeed grows(kCluster);
  grows.AddCopy(most - 1, 0);
  grows.AddCopy(most, 0);
  // Had it wrapped, the need would look small and the check would pass.
  EXPECT_GE(grows.GetPeak(), most / 2);
  InstallSpace space;
  space.m_nNeeded = grows.GetPeak();
  space.m_nFree = uint64_t{1} << 40;
  space.m_bFreeKnown = true;
  EXPECT_FALSE(space.Fits());

  // Old files so large that the room they leave passes below any number.
  CSpaceNeed shrinks(kCluster);
  for (int i = 0; i < 3; ++i) shrinks.AddCopy(kCluster, most);
  EXPECT_EQ(kCluster, shrinks.GetPeak());
}

TEST(InstallSpaceTest, FitsWhenTheNeedIsAtMostTheFreeSpaceOrTheVolumeDoesNotTell) {
  struct Case {
    uint64_t m_nNeeded;
    uint64_t m_nFree;
    bool m_bFreeKnown;
    bool m_bFits;
  };
  const Case cases[] = {
      {100, 100, true, true}, {101, 100, true, false}, {0, 0, true, true}, {101, 0, false, true},
  };
  for (const Case& c : cases) {
    InstallSpace space;
    space.m_nNeeded = c.m_nNeeded;
    space.m_nFree = c.m_nFree;
    space.m_bFreeKnown = c.m_bFreeKnown;
    EXPECT_EQ(c.m_bFits, space.Fits()) << c.m_nNeeded << " of " << c.m_nFree << (c.m_bFreeKnown ? "" : " unknown");
  }
}

TEST(InstallSpaceTest, FiguresShareTheLargerOnesUnitAndNeverReadTheSame) {
  struct Case {
    uint64_t m_nNeeded;
    uint64_t m_nFree;
    const char* m_pszNeeded;
    const char* m_pszFree;
  };
  const uint64_t kb = 1024, mb = 1024 * kb, gb = 1024 * mb;
  const Case cases[] = {
      {800, 300, "800 bytes", "300 bytes"},
      {1023, 0, "1023 bytes", "0 bytes"},
      {1024, 1000, "1.0 KB", "0.9 KB"},
      {2 * mb + 1, 2 * mb, "2.1 MB", "2.0 MB"},
      {3 * mb + mb / 2, 700 * kb, "3.5 MB", "0.6 MB"},
      {gb + 1, gb - 1, "1.1 GB", "0.9 GB"},
      // The larger figure decides the unit even when it is the free space.
      {900 * kb, 2 * gb, "0.1 GB", "2.0 GB"},
      {5000 * gb, 4 * gb, "5000.0 GB", "4.0 GB"},
      {std::numeric_limits<uint64_t>::max(), 0, "17179869184.0 GB", "0.0 GB"},
  };
  for (const Case& c : cases) {
    CString needed, free;
    FormatSpaceFigures(c.m_nNeeded, c.m_nFree, needed, free);
    EXPECT_EQ(CString(c.m_pszNeeded), needed) << c.m_nNeeded;
    EXPECT_EQ(CString(c.m_pszFree), free) << c.m_nFree;
  }
}
