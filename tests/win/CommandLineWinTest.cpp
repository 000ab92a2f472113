#include <windows.h>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

TEST(CommandLineWinTest, SetupModeFromModulePathOfThisProgram) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* argv[] = {path};
  EXPECT_FALSE(IsSetupModeStart(1, argv, path));
}
