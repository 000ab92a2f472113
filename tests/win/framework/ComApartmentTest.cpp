// The single-threaded apartment that the setup program holds while it runs:
// each thread is tested on a thread of its own, so that no other test's
// COM state counts.
#include "framework/ComApartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

template <class Body>
void OnFreshThread(Body body) {
  std::thread(body).join();
}

TEST(ComApartmentTest, EntersTheSingleThreadedApartmentAndLeavesItAgain) {
  OnFreshThread([] {
    {
      const CComApartment apartment;
      EXPECT_EQ(S_OK, apartment.GetResult());
      // Already single-threaded: a further initialisation only counts up.
      EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
      CoUninitialize();
      EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    }
    // Balanced: the thread is in no apartment any more.
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
  });
}

TEST(ComApartmentTest, NestedApartmentsBalanceEachOther) {
  OnFreshThread([] {
    {
      const CComApartment outer;
      {
        const CComApartment inner;
        EXPECT_EQ(S_FALSE, inner.GetResult());
      }
      EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) << "the inner one took the outer's away";
      CoUninitialize();
    }
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
  });
}

TEST(ComApartmentTest, ThreadInTheMultiThreadedApartmentKeepsIt) {
  OnFreshThread([] {
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    {
      const CComApartment apartment;
      EXPECT_EQ(RPC_E_CHANGED_MODE, apartment.GetResult());
    }
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED)) << "its apartment was taken away";
    CoUninitialize();
    CoUninitialize();
  });
}

}  // namespace
