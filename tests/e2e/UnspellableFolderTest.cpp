// setup.exe started from a folder whose name the system code page cannot
// spell (a user name in another script): Windows gives the ANSI program "?"
// in place of those letters, so setup can name none of its files. It says
// so with its own message and status, not message 18, and installs nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidePath.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;
constexpr DWORD kFolderNotSpellable = 1113;  // ERROR_NO_UNICODE_TRANSLATION

// "Установка": Cyrillic, outside code page 1252 of the test prefix.
const wchar_t kCyrillicName[] = L"\x0423\x0441\x0442\x0430\x043d\x043e\x0432\x043a\x0430";

// A complete setup folder, copied whole into a subfolder with that name.
bool CopySetupFolderInto(const CSetupFolder& setup, std::wstring* copied) {
  const std::wstring source = WidePathOf(setup.GetPath().Str());
  *copied = source + L"\\" + kCyrillicName;
  if (!CreateDirectoryW(copied->c_str(), nullptr)) return false;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((source + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ok = ok && CopyFileW((source + L"\\" + found.cFileName).c_str(), (*copied + L"\\" + found.cFileName).c_str(), TRUE);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return ok;
}

struct UnspellableCase {
  const char* m_pszTestName;
  const wchar_t* m_pszArguments;
};

std::ostream& operator<<(std::ostream& out, const UnspellableCase& c) { return out << c.m_pszTestName; }
std::string NameOf(const testing::TestParamInfo<UnspellableCase>& info) { return info.param.m_pszTestName; }

class UnspellableFolderTest : public testing::TestWithParam<UnspellableCase> {};

TEST_P(UnspellableFolderTest, RefusesWithItsOwnMessageAndStatusAndInstallsNothing) {
  ASSERT_EQ(1252u, GetACP()) << "the test needs a code page without Cyrillic letters";
  const bool bSilent = std::wstring(GetParam().m_pszArguments).find(L"-s") != std::wstring::npos;
  CInstallCleanup cleanup;
  CScratchFolder records;
  ASSERT_TRUE(records.IsValid());
  CPageRecorder pages(records.GetPathOf("pages.txt"));
  ASSERT_TRUE(pages.IsActive());
  CSetupFolder setup;
  ASSERT_TRUE(setup.Make(SetupFolderContents()));
  std::wstring folder;
  ASSERT_TRUE(CopySetupFolderInto(setup, &folder));

  const CString logPath = records.GetPathOf("setup.log");
  const std::wstring arguments =
      std::wstring(GetParam().m_pszArguments) + L" -log \"" + WidePathOf(logPath.Str()) + L"\"";
  CTestProcess process;
  ASSERT_TRUE(process.StartWide(folder + L"\\setup.exe", arguments.c_str())) << "error " << process.GetStartError();
  if (bSilent) {
    CString shown;
    ASSERT_TRUE(WaitForExitShowingNothing(process, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  } else {
    HWND box = WaitForMessageBox(process, kShowTimeoutMs);
    ASSERT_NE(nullptr, box) << "no message came";
    const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
    SCOPED_TRACE(DescribeMessageBox(content).Str());
    EXPECT_EQ("Tessaly Setup", content.m_strTitle.Str());
    EXPECT_EQ(
        "Setup cannot run from this folder: its name holds characters that Windows' language for non-Unicode "
        "programs cannot show, so setup cannot find its own files.\n\nPlease start setup from the downloaded "
        "package again, or copy the setup files to a folder with a plain name, such as C:\\TessalySetup, and start "
        "setup.exe there.",
        content.m_strText.Str());
    EXPECT_EQ((std::vector<int>{IDOK}), content.GetButtonIds());
    EXPECT_EQ(BoxIcon::Hand, content.m_icon);
    ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
    ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs)) << "setup did not end";
  }
  EXPECT_EQ(kFolderNotSpellable, process.GetExitCode());
  EXPECT_TRUE(pages.GetPages().empty()) << "a web page was opened: " << pages.GetPages()[0].Str();
  EXPECT_FALSE(PathExists(GetDefaultInstallDir())) << "something was installed";
  EXPECT_FALSE(AnyProductKeyLeft(kInstalledKeys));

  // The log tells why, with the message shown or left out, and the status's meaning.
  const std::string log = ReadFileBytes(logPath);
  for (const std::string piece :
       {std::string("Setup's own path, as Windows gives it, holds \"?\" for characters the system code page lacks: "),
        std::string(bSilent ? "Message box not shown (silent run): \"Setup cannot run from this folder: "
                            : "Message box shown: \"Setup cannot run from this folder: "),
        std::string(bSilent ? "" : "Message box answered: OK"),
        std::string("==== Exit status 1113: setup's folder has a name that the system code page cannot spell")})
    EXPECT_NE(std::string::npos, log.find(piece)) << piece << "\n--- log:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(SetupFolder, UnspellableFolderTest,
                         testing::Values(UnspellableCase{"WithMessage", L""}, UnspellableCase{"Silent", L"-s"}),
                         NameOf);

}  // namespace
