// The stand-in application "TslyCap6.exe": the versions the build gives its
// copies, and a main window that a setup run can find and close.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "tests/e2e/FileVersion.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/TestProcess.h"
#include "tests/support/WindowText.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;

class StandInVersionTest : public testing::TestWithParam<const char*> {};

TEST_P(StandInVersionTest, CarriesTheVersionOfItsFolder) {
  const FixedFileVersion version = ReadFixedFileVersion(GetStandInPath(GetParam()));
  ASSERT_TRUE(version.m_bPresent) << GetStandInPath(GetParam()).Str();
  EXPECT_EQ(GetParam(), version.Format().Str());
}

INSTANTIATE_TEST_SUITE_P(StandIn, StandInVersionTest,
                         testing::Values("6.20.1.0", "6.1.0.0", "6.100.0.0", "7.0.0.0", "6.2.1.3", "6.2.1.0"));

TEST(StandInTest, NoVersionCopyHasNoVersionResource) {
  const CString path = GetStandInPath("noversion");
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path)) << path.Str();
  EXPECT_FALSE(ReadFixedFileVersion(path).m_bPresent);
}

// The stand-in's one shown top-level window.
HWND WaitForMainWindow(const CTestProcess& process) {
  HWND found = nullptr;
  WaitUntil(kShowTimeoutMs, [&] {
    const std::vector<HWND> windows = FindVisibleWindows(process.GetId());
    if (windows.size() == 1) found = windows[0];
    return found != nullptr || !process.IsRunning();
  });
  return found;
}

struct TitleCase {
  const char* m_pszArguments;
  const char* m_pszTitle;
};

class StandInWindowTest : public testing::TestWithParam<TitleCase> {};

TEST_P(StandInWindowTest, ShowsItsTitleAndEndsOnClose) {
  CTestProcess process;
  const CString program = GetStandInPath("6.20.1.0");
  ASSERT_TRUE(process.Start(program, GetParam().m_pszArguments, program.Left(program.ReverseFind('\\'))));
  HWND wnd = WaitForMainWindow(process);
  ASSERT_NE(nullptr, wnd) << "no main window";
  EXPECT_EQ(GetParam().m_pszTitle, WindowTextOf(wnd));
  EXPECT_TRUE(FindMessageBoxes(process.GetId()).empty());

  ASSERT_TRUE(PostMessageA(wnd, WM_CLOSE, 0, 0));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs)) << "WM_CLOSE did not end it";
  EXPECT_EQ(0u, process.GetExitCode());
}

INSTANTIATE_TEST_SUITE_P(StandIn, StandInWindowTest,
                         testing::Values(TitleCase{"", "Tessaly 6 (stand-in)"},
                                         TitleCase{"-unknown x", "Tessaly 6 (stand-in)"},
                                         TitleCase{"-title Capture", "Capture"},
                                         TitleCase{"-title", "Tessaly 6 (stand-in)"}));

}  // namespace
