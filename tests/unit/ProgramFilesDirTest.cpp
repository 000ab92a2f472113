#include "core/ProgramFilesDir.h"

#include <gtest/gtest.h>

TEST(ProgramFilesDirTest, RegisteredOrWindowsDrivesRoot) {
  struct Case {
    const char* registered;
    const char* windowsDir;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Program Files (x86)", "C:\\WINDOWS", "C:\\Program Files (x86)"},
      {"C:\\Program Files\\", "C:\\WINDOWS", "C:\\Program Files"},
      {"C:\\Program Files\\\\", "C:\\WINDOWS", "C:\\Program Files\\"},  // only one backslash goes
      {"", "D:\\WINNT", "D:\\Program Files"},
      {"", "D:\\", "D:\\Program Files"},
      {"", "", "\\Program Files"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.expected), ChooseProgramFilesDir(c.registered, c.windowsDir))
        << c.registered << " | " << c.windowsDir;
}

TEST(ProgramFilesDirTest, UserProgramsFromTheKnownFolderElseLocalApplicationData) {
  struct Case {
    const char* knownFolder;
    const char* localAppData;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Users\\ann\\AppData\\Local\\Programs", "C:\\Users\\ann\\AppData\\Local",
       "C:\\Users\\ann\\AppData\\Local\\Programs"},
      {"D:\\Progs\\", "C:\\Users\\ann\\AppData\\Local", "D:\\Progs"},
      // Windows before 7 has no such known folder.
      {"", "C:\\Users\\ann\\AppData\\Local", "C:\\Users\\ann\\AppData\\Local\\Programs"},
      {"", "C:\\Documents and Settings\\ann\\Local Settings\\Application Data\\",
       "C:\\Documents and Settings\\ann\\Local Settings\\Application Data\\Programs"},
      {"", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.expected), ChooseUserProgramsDir(c.knownFolder, c.localAppData))
        << c.knownFolder << " | " << c.localAppData;
}
