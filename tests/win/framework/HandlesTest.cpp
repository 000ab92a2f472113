#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

namespace {
// A handle kind whose closes the test can count.
std::vector<int> g_closed;
struct CountingTraits {
  static int Invalid() { return 0; }
  static void Close(int value) { g_closed.push_back(value); }
};
using Counted = UniqueResource<int, CountingTraits>;

class HandlesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_closed.clear(); }
};
}  // namespace

TEST_F(HandlesTest, ClosesOnceWhenItGoes) {
  { Counted owner(7); }
  EXPECT_EQ(std::vector<int>{7}, g_closed);
  { Counted none; }
  EXPECT_EQ(std::vector<int>{7}, g_closed);
}

TEST_F(HandlesTest, ResetClosesTheOldValueOnly) {
  {
    Counted owner(1);
    owner.Reset(2);
    EXPECT_EQ(std::vector<int>{1}, g_closed);
    EXPECT_EQ(2, owner.Get());
    owner.Reset();
    EXPECT_FALSE(owner.IsValid());
    owner.Reset();
  }
  EXPECT_EQ((std::vector<int>{1, 2}), g_closed);
}

TEST_F(HandlesTest, MovesHandOverWithoutClosing) {
  {
    Counted first(1);
    Counted second(std::move(first));
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(g_closed.empty());

    Counted third(3);
    third = std::move(second);  // closes 3, takes 1
    EXPECT_EQ(std::vector<int>{3}, g_closed);
    EXPECT_EQ(1, third.Get());

    Counted& alias = third;
    third = std::move(alias);  // moving onto itself keeps it
    EXPECT_EQ(1, third.Get());
  }
  EXPECT_EQ((std::vector<int>{3, 1}), g_closed);
}

TEST_F(HandlesTest, ReleaseGivesUpAndReceiveClosesFirst) {
  {
    Counted owner(5);
    EXPECT_EQ(5, owner.Release());
    EXPECT_FALSE(owner.IsValid());
    Counted received(6);
    *received.Receive() = 8;
    EXPECT_EQ(std::vector<int>{6}, g_closed);
    EXPECT_EQ(8, received.Get());
  }
  EXPECT_EQ((std::vector<int>{6, 8}), g_closed);
}

TEST_F(HandlesTest, KernelHandleClosedExactlyOnce) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, event);
  HANDLE later = nullptr;
  {
    UniqueHandle first(event);
    UniqueHandle second(std::move(first));
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(event, &flags));
    second.Reset();
    EXPECT_FALSE(GetHandleInformation(event, &flags));
    // The next handle may well get the freed value; a second close would hit it.
    later = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, later);
  }
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(later, &flags));
  CloseHandle(later);
}

TEST_F(HandlesTest, FileStaysLockedUntilItsLastOwnerCloses) {
  char folder[MAX_PATH] = "";
  GetTempPathA(sizeof folder, folder);
  char path[MAX_PATH] = "";
  ASSERT_NE(0u, GetTempFileNameA(folder, "fw", 0, path));
  const auto openExclusive = [&] {
    return CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  {
    UniqueFile owner(openExclusive());
    ASSERT_TRUE(owner.IsValid());
    UniqueFile moved(std::move(owner));
    UniqueFile again(openExclusive());
    EXPECT_FALSE(again.IsValid());  // still open, not shared
    moved.Reset();
    UniqueFile afterClose(openExclusive());
    EXPECT_TRUE(afterClose.IsValid());
  }
  EXPECT_TRUE(DeleteFileA(path));
}

namespace {
// A COM object that counts its references.
class CountedUnknown : public IUnknown {
 public:
  ULONG m_nRefs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRefs; }
  ULONG STDMETHODCALLTYPE Release() override { return --m_nRefs; }
};
}  // namespace

TEST_F(HandlesTest, ComPointerReleasesItsReferenceOnce) {
  CountedUnknown object;
  {
    ComPtr<IUnknown> pointer;
    *pointer.ReceiveVoid() = &object;
    ComPtr<IUnknown> moved(std::move(pointer));
    EXPECT_FALSE(pointer);
    EXPECT_EQ(1u, object.m_nRefs);
  }
  EXPECT_EQ(0u, object.m_nRefs);
}
