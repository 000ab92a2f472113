#pragma once
// Tests that run setup.exe with nobody at the screen: no installation before
// or after each test, and the web pages setup would open recorded instead.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/String.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/support/ScratchFolder.h"

class SilentSetupFixture : public testing::Test {
 protected:
  static constexpr DWORD kSilentRunTimeoutMs = 60000;

  void SetUp() override {
    ASSERT_TRUE(m_cleanup.Clear()) << "an earlier installation could not be removed";
    ASSERT_TRUE(m_records.IsValid());
    ASSERT_TRUE(m_pages.IsActive());
  }
  void TearDown() override { EXPECT_TRUE(m_cleanup.Clear()); }

  // Runs a setup folder's setup.exe to its end, showing nothing on the way;
  // its exit status.
  DWORD RunSilently(const CSetupFolder& setup, const CString& arguments) {
    CTestProcess process;
    if (!setup.Start(process, arguments)) {
      ADD_FAILURE() << "setup.exe did not start: error " << process.GetStartError();
      return 0xFFFFFFFF;
    }
    CString shown;
    EXPECT_TRUE(WaitForExitShowingNothing(process, kSilentRunTimeoutMs, &shown)) << "shown: " << shown.Str();
    return process.WaitForExit(kSilentRunTimeoutMs) ? process.GetExitCode() : 0xFFFFFFFE;
  }

  CInstallCleanup m_cleanup;
  CScratchFolder m_records;
  CPageRecorder m_pages{m_records.GetPathOf("pages.txt")};
};
