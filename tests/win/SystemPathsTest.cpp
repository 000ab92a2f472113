#include "core/SystemPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/Wow64.h"
#include "core/Registry.h"
#include "tests/support/Registry32.h"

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
    m_saved = registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion",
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

// The lookup that the 32-bit build relies on, made at start-up as there: it
// finds Windows' own IsWow64Process wherever Windows has one, as every
// Windows that runs this program does (this machine included).
TEST(SystemPathsTest, StartUpFindsWindowsOwnIsWow64Process) {
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(nullptr, kernel);
  const auto windows = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  ASSERT_NE(nullptr, windows) << "this Windows has no IsWow64Process";
  EXPECT_EQ(windows, IsWow64ProcessEntry());
  // Through the entry found, this 64-bit process is not under WOW64: the
  // x86_64 build answers for the 32-bit program itself.
  EXPECT_FALSE(AskIsWow64Process(IsWow64ProcessEntry()));
}

// The 32-bit build's question: Windows' answer where it has the question,
// false where it lacks it or cannot answer.
BOOL WINAPI AnswersWow64(HANDLE process, PBOOL wow64) {
  *wow64 = process == GetCurrentProcess() ? TRUE : FALSE;
  return TRUE;
}
BOOL WINAPI AnswersNotWow64(HANDLE, PBOOL wow64) {
  *wow64 = FALSE;
  return TRUE;
}
BOOL WINAPI FailsSayingWow64(HANDLE, PBOOL wow64) {
  *wow64 = TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

TEST(SystemPathsTest, The32BitBuildTakesWindowsAnswer) {
  EXPECT_TRUE(AskIsWow64Process(AnswersWow64));
  EXPECT_FALSE(AskIsWow64Process(AnswersNotWow64));
  EXPECT_FALSE(AskIsWow64Process(FailsSayingWow64));
  EXPECT_FALSE(AskIsWow64Process(nullptr)) << "Windows without IsWow64Process";
  // Windows' own: this process is a 64-bit one, not under WOW64, which is
  // why this build answers for itself.
  const auto real = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process")));
  ASSERT_NE(nullptr, real);
  EXPECT_FALSE(AskIsWow64Process(real));
}

TEST(SystemPathsTest, AnInjectedAnswerStandsUntilTakenBack) {
  SetWow64Answer([] { return false; });
  EXPECT_FALSE(IsWow64());
  SetWow64Answer(nullptr);
  EXPECT_TRUE(IsWow64());
}

}  // namespace
