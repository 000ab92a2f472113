// The list region shared with the application: its layout byte for byte,
// the order kept on every change, the notices, and a damaged count.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/InstanceList.h"

namespace {

// A region with a guard area behind it, to catch writes past the slots.
class InstanceListTest : public testing::Test {
 protected:
  static constexpr std::size_t kGuardBytes = 64;
  static constexpr unsigned char kGuard = 0xA5;

  void SetUp() override {
    m_bytes.fill(kGuard);
    InitInstanceList(Region());
  }

  unsigned char* Region() { return m_bytes.data(); }
  std::uint32_t Field(std::size_t offset) const {
    std::uint32_t value;
    std::memcpy(&value, m_bytes.data() + offset, sizeof value);
    return value;
  }
  void SetField(std::size_t offset, std::uint32_t value) { std::memcpy(m_bytes.data() + offset, &value, 4); }
  std::uint32_t Slot(std::uint32_t index) const { return Field(8 + 4 * index); }
  bool GuardIntact() const {
    for (std::size_t i = kInstanceListBytes; i < m_bytes.size(); ++i)
      if (m_bytes[i] != kGuard) return false;
    return true;
  }

  // Adds each id; the notices go to m_notified.
  void AddAll(const std::vector<std::uint32_t>& ids) {
    for (std::uint32_t id : ids) ASSERT_TRUE(AddToInstanceList(Region(), id, Recorder()));
    m_notified.clear();
  }
  InstanceNotifier Recorder() {
    return [this](std::uint32_t listed) { m_notified.push_back(listed); };
  }

  std::array<unsigned char, kInstanceListBytes + kGuardBytes> m_bytes;
  std::vector<std::uint32_t> m_notified;
};

TEST_F(InstanceListTest, NewListHasHeaderOneCountZeroAndEmptySlots) {
  EXPECT_EQ(4008u, kInstanceListBytes);
  EXPECT_EQ(1u, Field(0));
  EXPECT_EQ(0u, Field(4));
  for (std::uint32_t i = 0; i < kMaxInstances; ++i) ASSERT_EQ(0u, Slot(i)) << i;
  EXPECT_TRUE(GuardIntact());
  EXPECT_TRUE(ReadInstanceIds(Region()).empty());
}

TEST_F(InstanceListTest, LayoutIsLittleEndianAtFixedOffsets) {
  ASSERT_TRUE(AddToInstanceList(Region(), 0x01020304, Recorder()));
  const unsigned char expected[] = {1, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(expected, Region(), sizeof expected));
}

TEST_F(InstanceListTest, AddAppendsInOrderAndNotifiesThoseAlreadyListed) {
  AddAll({10, 20});
  ASSERT_TRUE(AddToInstanceList(Region(), 30, Recorder()));
  EXPECT_EQ((std::vector<std::uint32_t>{10, 20}), m_notified);
  EXPECT_EQ((std::vector<std::uint32_t>{10, 20, 30}), ReadInstanceIds(Region()));
  EXPECT_EQ(3u, Field(4));
}

TEST_F(InstanceListTest, FirstEntryNotifiesNobody) {
  ASSERT_TRUE(AddToInstanceList(Region(), 7, Recorder()));
  EXPECT_TRUE(m_notified.empty());
}

TEST_F(InstanceListTest, AddDoesNotLookForTheSameIdAlready) {
  AddAll({5, 5});
  EXPECT_EQ((std::vector<std::uint32_t>{5, 5}), ReadInstanceIds(Region()));
}

TEST_F(InstanceListTest, FullListAddsNothingAndNotifiesNobody) {
  for (std::uint32_t i = 0; i < kMaxInstances; ++i) ASSERT_TRUE(AddToInstanceList(Region(), 100 + i, [](std::uint32_t) {}));
  const auto before = m_bytes;
  EXPECT_FALSE(AddToInstanceList(Region(), 99, Recorder()));
  EXPECT_TRUE(m_notified.empty());
  EXPECT_EQ(before, m_bytes);
  EXPECT_EQ(1099u, Slot(999));
}

struct RemoveCase {
  std::vector<std::uint32_t> m_listed;
  std::uint32_t m_nRemoved;
  std::vector<std::uint32_t> m_left;
};

class RemoveTest : public InstanceListTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, ClosesTheGapZeroesTheFreedSlotAndNotifiesTheRest) {
  const RemoveCase& c = GetParam();
  AddAll(c.m_listed);
  ASSERT_TRUE(RemoveFromInstanceList(Region(), c.m_nRemoved, Recorder()));
  EXPECT_EQ(c.m_left, ReadInstanceIds(Region()));
  EXPECT_EQ(c.m_left, m_notified);
  EXPECT_EQ(c.m_left.size(), Field(4));
  EXPECT_EQ(0u, Slot(static_cast<std::uint32_t>(c.m_listed.size() - 1))) << "freed slot";
}

INSTANTIATE_TEST_SUITE_P(InstanceList, RemoveTest,
                         testing::Values(RemoveCase{{1}, 1, {}},
                                         RemoveCase{{1, 2, 3, 4}, 1, {2, 3, 4}},
                                         RemoveCase{{1, 2, 3, 4}, 3, {1, 2, 4}},
                                         RemoveCase{{1, 2, 3, 4}, 4, {1, 2, 3}},
                                         RemoveCase{{1, 2, 1, 3}, 1, {2, 1, 3}}));

TEST_F(InstanceListTest, RemovingAnAbsentIdChangesNothing) {
  AddAll({1, 2});
  const auto before = m_bytes;
  EXPECT_FALSE(RemoveFromInstanceList(Region(), 3, Recorder()));
  EXPECT_FALSE(RemoveFromInstanceList(Region(), 0, Recorder())) << "an empty slot is no entry";
  EXPECT_TRUE(m_notified.empty());
  EXPECT_EQ(before, m_bytes);
}

TEST_F(InstanceListTest, RemoveFromAFullListFreesTheLastSlot) {
  for (std::uint32_t i = 0; i < kMaxInstances; ++i) ASSERT_TRUE(AddToInstanceList(Region(), 100 + i, [](std::uint32_t) {}));
  ASSERT_TRUE(RemoveFromInstanceList(Region(), 100, Recorder()));
  EXPECT_EQ(999u, m_notified.size());
  EXPECT_EQ(101u, Slot(0));
  EXPECT_EQ(1099u, Slot(998));
  EXPECT_EQ(0u, Slot(999));
  EXPECT_TRUE(GuardIntact());
  EXPECT_TRUE(AddToInstanceList(Region(), 5, Recorder()));
}

// A peer may leave any count behind; nothing beyond the 1000 slots is read
// or written (the guard, and the sanitizers, would see it).
TEST_F(InstanceListTest, DamagedCountStaysWithinTheSlots) {
  for (std::uint32_t count : {1001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    InitInstanceList(Region());
    for (std::uint32_t i = 0; i < kMaxInstances; ++i) SetField(8 + 4 * i, i + 1);
    SetField(4, count);

    EXPECT_EQ(kMaxInstances, ReadInstanceCount(Region()));
    EXPECT_EQ(kMaxInstances, ReadInstanceIds(Region()).size());
    m_notified.clear();
    EXPECT_FALSE(AddToInstanceList(Region(), 77, Recorder()));
    EXPECT_TRUE(m_notified.empty());
    EXPECT_FALSE(RemoveFromInstanceList(Region(), 0xDEAD, Recorder()));

    ASSERT_TRUE(RemoveFromInstanceList(Region(), 1000, Recorder()));
    EXPECT_EQ(999u, Field(4));
    EXPECT_EQ(0u, Slot(999));
    EXPECT_EQ(999u, m_notified.size());
    EXPECT_TRUE(GuardIntact());
  }
}

TEST(RoundUpToGranularityTest, RoundsToWholeMultiples) {
  EXPECT_EQ(65536u, RoundUpToGranularity(4008, 65536));
  EXPECT_EQ(65536u, RoundUpToGranularity(1024, 65536));
  EXPECT_EQ(65536u, RoundUpToGranularity(65536, 65536));
  EXPECT_EQ(131072u, RoundUpToGranularity(65537, 65536));
  EXPECT_EQ(8192u, RoundUpToGranularity(4008, 4096) + RoundUpToGranularity(1024, 4096));
  EXPECT_EQ(4008u, RoundUpToGranularity(4008, 0));
}

}  // namespace
