// setup.exe in code page 932, started as a person would (the code page 932
// pass of tests/e2e/CMakeLists.txt): its entry installs the code page, so an
// install folder whose last character ends in the backslash's byte
// ("\x95\x5c") keeps that character. In any other code page there is
// nothing to show and the test is skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"

namespace {

constexpr DWORD kEndTimeoutMs = 30000;

TEST(DoubleByteSetupTest, InstallFolderEndingInTheBackslashsByteIsKept) {
  if (GetACP() != 932) GTEST_SKIP() << "runs in the code page 932 pass";
  CInstallCleanup cleanup;
  ASSERT_TRUE(cleanup.Clear());
  CScratchFolder base("tsl-dbcs");
  ASSERT_TRUE(base.IsValid());
  const CString folder = base.GetPathOf("\x95\x5c");
  ASSERT_TRUE(CreateDirectoryA(folder, nullptr)) << folder.Str() << ": error " << GetLastError();
  cleanup.AddInstallFolder(folder);
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));

  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, CString("-s -instdir \"") + folder + "\""))
      << "error " << process.GetStartError();
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(process, kEndTimeoutMs, &shown)) << shown.Str();
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(0u, process.GetExitCode());

  EXPECT_EQ(folder, ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_TRUE(PathExists(folder + "\\TslyCap6.exe"));
  EXPECT_TRUE(cleanup.Clear());
}

}  // namespace
