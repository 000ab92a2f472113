#include "core/SystemPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/Wow64.h"
#include "core/Registry.h"
#include "tests/win/RegistryTestSupport.h"

namespace {

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(SystemPathsTest, ModuleDirIsThisProgramsFolder) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const CString dir = GetModuleDir();
  EXPECT_FALSE(dir.EndsWith('\\'));
  EXPECT_EQ(CString(path), dir + "\\win_tests.exe");
}

// Keeps the registered Program Files folder of the 32-bit view as it was.
class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion",
                                   "ProgramFilesDir");
  }
  void TearDown() override {
    if (m_saved == "<missing>")
      SetRegistered(nullptr);
    else
      SetRegistered(m_saved.c_str());
  }
  static void SetRegistered(const char* value) {
    UniqueRegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive()));
    if (value == nullptr)
      RegDeleteValueA(key.Get(), "ProgramFilesDir");
    else
      RegSetValueExA(key.Get(), "ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>(strlen(value) + 1));
  }
  std::string m_saved;
};

TEST_F(ProgramFilesTest, TheRegistered32BitFolder) {
  // As 64-bit Windows registers it for 32-bit programs.
  EXPECT_EQ(CString("C:\\Program Files (x86)"), GetProgramFilesDir());
  SetRegistered("D:\\Programs\\");
  EXPECT_EQ(CString("D:\\Programs"), GetProgramFilesDir());
}

TEST_F(ProgramFilesTest, WithoutRegisteredFolderTheWindowsDrivesRoot) {
  SetRegistered(nullptr);
  char windowsDir[MAX_PATH] = "";
  GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  EXPECT_EQ(CString(windowsDir).Left(3) + "Program Files", GetProgramFilesDir());
}

TEST(SystemPathsTest, RunsAsOn64BitWindows) { EXPECT_TRUE(IsWow64()); }

}  // namespace
