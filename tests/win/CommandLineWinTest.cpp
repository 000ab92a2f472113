#include <windows.h>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "tests/support/BuildFolder.h"

TEST(CommandLineWinTest, SetupModeFromModulePathOfThisProgram) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* argv[] = {path};
  EXPECT_FALSE(IsSetupModeStart(1, argv, path));
}

TEST(CommandLineWinTest, BuildDirIsVisible) {
  const DWORD attributes = GetFileAttributesA(BuiltFile("\\setup.exe").c_str());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes) << BuiltFile("");
}
