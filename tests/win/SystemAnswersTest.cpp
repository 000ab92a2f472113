// The questions that other tests answer in place of the system, asked of the
// system itself: each answer the program would act on here, read from what
// Windows says through another way.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/Elevation.h"
#include "core/WindowsFamily.h"
#include "framework/Handles.h"

namespace {

// Wine, like every Windows that runs the program today, is of the NT family:
// WININIT.INI is never read there.
TEST(SystemAnswersTest, WindowsFamilyIsNt) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  ASSERT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), version.dwPlatformId);
  EXPECT_FALSE(IsWindows9x());
}

// The elevation read from this process's own token, which Wine gives
// administrator rights.
TEST(SystemAnswersTest, ElevationComesFromTheProcessToken) {
  UniqueHandle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()));
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size));
  ASSERT_NE(0u, elevation.TokenIsElevated) << "Wine gives every process administrator rights";

  EXPECT_TRUE(IsProcessElevated());
  EXPECT_TRUE(MayInstallForScope(true));
  EXPECT_TRUE(MayInstallForScope(false));
}

// An answer put in place of the token's stands until it is taken back; the
// scope for the current user never needs one.
TEST(SystemAnswersTest, InjectedElevationStandsUntilTakenBack) {
  SetElevationAnswer([] { return false; });
  EXPECT_FALSE(IsProcessElevated());
  EXPECT_FALSE(MayInstallForScope(true));
  EXPECT_TRUE(MayInstallForScope(false));
  SetElevationAnswer(nullptr);
  EXPECT_TRUE(IsProcessElevated());
}

}  // namespace
