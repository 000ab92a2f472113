// The elevated uninstaller's temporary copy, with a program of the user's
// waiting to replace it between its making and its start (an attacker's
// opportunistic lock makes that moment certain; here the uninstaller build
// waits there for the test). The copy lies in a folder of its own under
// Windows' temporary folder, whose permissions let only SYSTEM and
// Administrators change it, and is held: the test, a Windows process under
// the same Wine so that Windows' share rules decide, can neither write,
// replace, rename nor delete the file, nor rename the folder away. The copy
// that starts is the uninstaller's, and removes the installation.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/Handles.h"
#include "tests/e2e/UninstallFixture.h"

using namespace uninstall_e2e;

namespace {

constexpr DWORD kEndTimeoutMs = 60000;

class RemovalCopyTest : public CUninstallFixture {
 protected:
  void SetUp() override {
    CUninstallFixture::SetUp();
    m_made.Reset(CreateEventA(nullptr, TRUE, FALSE, "TslTest.CopyMade"));
    m_tried.Reset(CreateEventA(nullptr, TRUE, FALSE, "TslTest.CopyTried"));
    ASSERT_TRUE(m_made.IsValid() && m_tried.IsValid());
    ASSERT_TRUE(SetEnvironmentVariableA("TSL_TEST_COPY_RECORD", m_scratch.GetPathOf("copy.txt")));
  }
  void TearDown() override {
    SetEnvironmentVariableA("TSL_TEST_COPY_RECORD", nullptr);
    if (m_tried) SetEvent(m_tried.Get());
    CUninstallFixture::TearDown();
  }

  UniqueHandle m_made;
  UniqueHandle m_tried;
};

// The folder's DACL as SDDL text, as Windows gives it back.
std::string ReadDacl(const std::string& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return std::string();
  char* text = nullptr;
  std::string result;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr)) {
    result = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

std::string WindowsTemporaryFolder() {
  char windows[MAX_PATH] = "";
  GetSystemWindowsDirectoryA(windows, sizeof windows);
  return std::string(windows) + "\\Temp";
}

}  // namespace

TEST_F(RemovalCopyTest, NoOtherProgramCanReplaceTheCopyBeforeItStarts) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_TRUE(CopyFileA(GetBuiltPausedCopySetupPath(), InstallPath("TslUnInst.exe"), FALSE));
  const std::string program = ReadFileBytes(InstallPath("TslUnInst.exe"));
  // What the attacker would run as administrator.
  const std::string planted = m_scratch.PathOf("planted.exe");
  ASSERT_TRUE(CopyFileA(GetOtherVendorSetupPath(), planted.c_str(), FALSE));

  CTestProcess uninstaller;
  ASSERT_TRUE(uninstaller.Start(InstallPath("TslUnInst.exe"), "-s -wait", m_strTempDir))
      << "error " << uninstaller.GetStartError();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_made.Get(), kStageTimeoutMs)) << "no copy was made";
  const std::string copy = ReadFileBytes(m_scratch.PathOf("copy.txt"));
  ASSERT_FALSE(copy.empty());
  const std::string folder = copy.substr(0, copy.rfind('\\'));

  // The folder chosen: a new one of its own under Windows' temporary folder.
  EXPECT_EQ(0, lstrcmpiA(WindowsTemporaryFolder().c_str(), folder.substr(0, folder.rfind('\\')).c_str())) << copy;
  EXPECT_EQ(0u, folder.substr(folder.rfind('\\') + 1).find("TslUninst.")) << copy;
  // Its permissions, read back: nothing for everyone, users or the
  // signed-in user's own account, whatever Wine makes of the descriptor.
  const std::string dacl = ReadDacl(folder);
  SCOPED_TRACE("DACL " + dacl);
  EXPECT_EQ(0u, dacl.find("D:"));
  for (const char* who : {";;;WD)", ";;;BU)", ";;;AU)", ";;;IU)"}) EXPECT_EQ(std::string::npos, dacl.find(who)) << who;

  struct Attempt {
    const char* what;
    std::function<bool()> attack;
  };
  const std::string aside = m_scratch.PathOf("aside");
  const Attempt attempts[] = {
      {"write into it",
       [&] {
         return UniqueFile(CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr))
             .IsValid();
       }},
      {"replace it", [&] { return MoveFileExA(planted.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE; }},
      {"rename it away", [&] { return MoveFileA(copy.c_str(), aside.c_str()) != FALSE; }},
      {"delete it", [&] { return DeleteFileA(copy.c_str()) != FALSE; }},
      {"rename the folder away", [&] { return MoveFileA(folder.c_str(), aside.c_str()) != FALSE; }},
  };
  for (const Attempt& attempt : attempts) EXPECT_FALSE(attempt.attack()) << "the user's program could " << attempt.what;
  EXPECT_TRUE(program == ReadFileBytes(copy)) << "the copy is not the uninstaller's";
  ASSERT_TRUE(SetEvent(m_tried.Get()));

  // The uninstaller's own copy ran: the installation is gone.
  ASSERT_TRUE(uninstaller.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(0u, uninstaller.GetExitCode());
  EXPECT_FALSE(PathExists(InstallPath("TslyCap6.exe")));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
  EXPECT_TRUE(PathExists(planted)) << "the planted program was moved into place";
}
