#include <windows.h>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

TEST(CommandLineWinTest, SetupModeFromModulePathOfThisProgram) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* argv[] = {path};
  EXPECT_FALSE(IsSetupModeStart(1, argv, path));
}

TEST(CommandLineWinTest, BuildDirIsVisible) {
  const DWORD attributes = GetFileAttributesA(TSL_WIN_BUILD_DIR "\\setup.exe");
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes) << TSL_WIN_BUILD_DIR;
}
