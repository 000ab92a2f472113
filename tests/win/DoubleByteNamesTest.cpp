// Names in a double-byte code page, on Windows: the code page 932 pass of the
// Windows tests (tests/win/CMakeLists.txt) runs these with Windows' ANSI code
// page 932 and the program's lead-byte test installed from it, as at
// start-up. "\x95\x5c" is one character whose second byte is the backslash's;
// it must never be taken for a separator. In any other code page these tests
// have nothing to show and are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/InstallLog.h"
#include "core/PathHelpers.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "framework/Mbcs.h"
#include "install/Shortcuts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellFolders.h"
#include "uninstall/LogRemoval.h"

namespace fs = std::filesystem;

namespace {

// One character of code page 932 that ends in the backslash's byte.
const std::string kHyo = "\x95\x5c";

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The pass names its code page in TSL_CODE_PAGE: then it must be Windows'
// own, and the program's lead-byte test must follow it, or the pass would
// run single-byte and show nothing.
TEST(CodePageTest, ThePassRunsInItsCodePageWithTheProgramsTestInstalled) {
  const char* wanted = std::getenv("TSL_CODE_PAGE");
  if (wanted == nullptr) {
    EXPECT_FALSE(IsLeadByte(0x95)) << "a single-byte code page has no lead bytes";
    GTEST_SKIP() << "not the code page pass";
  }
  EXPECT_EQ(static_cast<UINT>(std::atoi(wanted)), GetACP());
  EXPECT_TRUE(IsLeadByte(0x95));
  EXPECT_FALSE(IsLeadByte('\\'));
  EXPECT_FALSE(IsLeadByte('a'));
}

class DoubleByteNamesTest : public ::testing::Test {
 protected:
  // Setup holds one for its whole run; the shortcuts need it.
  const CComApartment m_apartment;
  void SetUp() override {
    if (GetACP() != 932) GTEST_SKIP() << "runs in the code page 932 pass";
    ASSERT_TRUE(IsLeadByte(0x95)) << "the program's code page is not installed";
    ASSERT_TRUE(m_folder.IsValid());
  }
  CScratchFolder m_folder{"tsl-dbcs"};
};

TEST_F(DoubleByteNamesTest, PathHelpersKeepTheCharacterWhole) {
  EXPECT_EQ(CString(("C:\\" + kHyo).c_str()), GetParentDir(("C:\\" + kHyo + "\\f.txt").c_str()));
  EXPECT_EQ(CString("C:\\d"), GetParentDir(("C:\\d\\" + kHyo).c_str()));
  CString group(("/ " + kHyo + "/" + kHyo + "/ ").c_str());
  NormalizePath(group);
  EXPECT_EQ(CString((kHyo + "\\" + kHyo).c_str()), group);
}

// A record that names a folder and a file of such names removes just them.
TEST_F(DoubleByteNamesTest, RemovalByTheLogFindsTheNames) {
  const std::string folder = m_folder.PathOf(kHyo);
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder << ": error " << GetLastError();
  ASSERT_TRUE(WriteFileBytes(folder + "\\" + kHyo + ".txt", "a"));
  ASSERT_TRUE(WriteFileBytes(m_folder.PathOf("keep.txt"), "k"));
  const std::string log = m_folder.PathOf("TslUnInst.log");
  ASSERT_TRUE(WriteFileBytes(log, "File Copy: " + kHyo + "\\" + kHyo + ".txt\r\nMake Dir: " + kHyo + "\r\n"));

  RemoveLoggedFiles(log.c_str(), m_folder.Path().c_str(), nullptr);

  EXPECT_FALSE(IsFile(folder + "\\" + kHyo + ".txt"));
  EXPECT_FALSE(IsFolder(folder));
  EXPECT_TRUE(IsFile(m_folder.PathOf("keep.txt")));
}

// A program group whose last character ends in the backslash's byte keeps
// that character: the group folder, its links and its record carry it.
TEST_F(DoubleByteNamesTest, ProgramGroupOfSuchANameIsMadeAndRecorded) {
  CSetupSettings settings;
  const std::string root = m_folder.Path();
  for (const char* sub : {"install", "user", "user\\Programs", "user\\Desktop", "user\\Startup", "common",
                          "common\\Programs", "common\\Desktop", "common\\Startup"})
    ASSERT_TRUE(CreateDirectoryA((root + "\\" + sub).c_str(), nullptr)) << sub;
  auto folders = std::make_unique<CTestShellFolders>(root);
  settings = CSetupSettings();
  settings.m_strInstallDir = (root + "\\install").c_str();
  settings.m_strGroupName = ("Corvantis/" + kHyo + "/").c_str();
  settings.m_bDesktopIcon = 0;

  CreateShortcutSet(settings);

  EXPECT_EQ(CString(("Corvantis\\" + kHyo).c_str()), settings.m_strGroupName);
  const std::string group = folders->UserPrograms() + "\\Corvantis\\" + kHyo;
  EXPECT_TRUE(IsFolder(group));
  EXPECT_TRUE(IsFile(group + "\\Tessaly 6.lnk"));
  const std::string logText = ReadFileBytes(root + "\\install\\TslUnInst.log");
  EXPECT_NE(std::string::npos, logText.find("Made Dir: " + group + "\r\n")) << logText;
  folders.reset();
}

}  // namespace
