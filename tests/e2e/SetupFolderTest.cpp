// The setup folder fixture and the page recorder at work: a web page that a
// program opens lands in the record and nowhere else, and a setup folder
// that lacks its application or its payload list is refused with message 18,
// exit status 1, the vendor's root page, and nothing installed.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScreenPicture.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;
constexpr DWORD kPageTimeoutMs = 10000;

TEST(PageRecorderTest, RecordsEveryHttpOpenInOrderAndPutsTheShellBack) {
  CScratchFolder folder;
  ASSERT_TRUE(folder.IsValid());
  char before[1024] = "";
  LONG beforeSize = sizeof before;
  RegQueryValueA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", before, &beforeSize);
  {
    CPageRecorder recorder(folder.GetPathOf("pages.txt"));
    ASSERT_TRUE(recorder.IsActive()) << GetPageRecorderPath().Str();
    EXPECT_TRUE(recorder.GetPages().empty());
    const char* const addresses[] = {"http://www.corvantis.com", "http://www.corvantis.com/tspro/InstScript.asp?a=1&b=x y"};
    for (size_t opened = 0; opened < 2; ++opened) {
      const char* address = addresses[opened];
      const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOW));
      EXPECT_GT(result, 32) << address;
      // One at a time, so the order of the record is the order of opening.
      ASSERT_TRUE(recorder.WaitForPages(opened + 1, kPageTimeoutMs)) << address;
    }
    EXPECT_EQ((std::vector<CString>{addresses[0], addresses[1]}), recorder.GetPages());
  }
  char after[1024] = "";
  LONG afterSize = sizeof after;
  RegQueryValueA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", after, &afterSize);
  EXPECT_STREQ(before, after);
}

// A setup folder that setup refuses.
struct DamagedCase {
  const char* m_pszTestName;
  const char* m_pszVersion;  // stand-in folder; "" for none
  bool m_bPayloadList;
  const char* m_pszArguments;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.m_pszTestName; }
std::string NameOf(const testing::TestParamInfo<DamagedCase>& info) { return info.param.m_pszTestName; }

class DamagedSetupTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSetupTest, ShowsMessage18OpensTheSiteAndEndsWithStatus1) {
  const DamagedCase& param = GetParam();
  CInstallCleanup cleanup;
  CScratchFolder records;
  ASSERT_TRUE(records.IsValid());
  CPageRecorder pages(records.GetPathOf("pages.txt"));
  ASSERT_TRUE(pages.IsActive());
  CSetupFolder setup;
  SetupFolderContents contents;
  contents.m_strVersion = param.m_pszVersion;
  contents.m_bHasPayloadList = param.m_bPayloadList;
  ASSERT_TRUE(setup.Make(contents));

  CTestProcess process;
  ASSERT_TRUE(setup.Start(process, param.m_pszArguments)) << "error " << process.GetStartError();
  HWND box = WaitForMessageBox(process, kShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no message came";
  const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ("Tessaly Setup", content.m_strTitle.Str());
  EXPECT_EQ(
      "This setup files are damaged, installation aborted.\n\nPlease download the product again from "
      "http://www.corvantis.com and re-try the setup.",
      content.m_strText.Str());
  EXPECT_EQ((std::vector<int>{IDOK}), content.GetButtonIds());
  EXPECT_EQ(BoxIcon::Hand, content.m_icon);
  EXPECT_TRUE(pages.GetPages().empty()) << "a page opened before the message was answered";
  if (param.m_pszArguments[0] == '\0' && param.m_bPayloadList == false) {
    EXPECT_TRUE(SaveWindowPicture(box, "message-18"));
  }

  ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
  ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs)) << "setup did not end";
  EXPECT_EQ(1u, process.GetExitCode());
  ASSERT_TRUE(pages.WaitForPages(1, kPageTimeoutMs)) << "the web site was not opened";
  EXPECT_EQ((std::vector<CString>{"http://www.corvantis.com"}), pages.GetPages());
  EXPECT_FALSE(PathExists(GetDefaultInstallDir())) << "something was installed";
  EXPECT_FALSE(AnyProductKeyLeft(kMachineVendorKey));
}

INSTANTIATE_TEST_SUITE_P(SetupFolder, DamagedSetupTest,
                         testing::Values(DamagedCase{"NoPayloadList", "6.2.1.0", false, ""},
                                         DamagedCase{"NoPayloadListSilent", "6.2.1.0", false, "-s"},
                                         DamagedCase{"ApplicationWithoutVersion", "noversion", true, ""},
                                         DamagedCase{"NoApplication", "", true, ""}),
                         NameOf);

}  // namespace
