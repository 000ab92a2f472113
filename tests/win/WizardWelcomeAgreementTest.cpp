/*
 * Drives the wizard's version and agreement pages as real windows under a CPageHost and compares
 * what their controls show with fixed text. A page is built from m_settings and then created, so
 * settings and files must be in place before Create. The agreement tests work in a folder tree on
 * disk: they write agreement.txt into the setup folder, while the process's current directory
 * holds a decoy of the same name. What the page shows therefore tells which of the two files it
 * opened.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"
#include "wizard/AgreementDlg.h"
#include "wizard/IntoDlg.h"

using namespace wizard_test;

namespace {

// Starts with a line break because it is appended directly to the version line, so "6.02.01 "
// keeps its trailing space in front of the break.
const char kMakerLines[] = "\nCopyright (c) Corvantis Technology LLC\nAll rights reserved.";

using WizardWelcomeTest = WizardTestBase;

TEST_F(WizardWelcomeTest, ShowsTheVersionThisSetupInstalls) {
  struct Case {
    int major, minor, build, revision;
    const char* firstLine;
  };
  // Minor and build are padded to two digits and major is not: 6, 2, 1 gives 6.02.01, while 20 and
  // 10 stay as they are. Revision 0 drops the Beta part but keeps the space before it; 65535 is
  // the largest 16-bit value.
  const Case cases[] = {
      {6, 2, 1, 0, "Tessaly ver. 6.02.01 "},
      {6, 2, 1, 3, "Tessaly ver. 6.02.01 Beta 3"},
      {6, 20, 10, 0, "Tessaly ver. 6.20.10 "},
      {12, 0, 0, 65535, "Tessaly ver. 12.00.00 Beta 65535"},
  };
  CPageHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    m_settings.m_nVerMajor = c.major;
    m_settings.m_nVerMinor = c.minor;
    m_settings.m_nVerBuild = c.build;
    m_settings.m_nVerRevision = c.revision;
    CIntoDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_INTO, &host));
    EXPECT_EQ(std::string(c.firstLine) + kMakerLines, WindowTextOf(GetDlgItem(page.m_hWnd, IDC_VERSION)));
    EXPECT_FALSE(IsWindowVisible(page.m_hWnd)) << "the frame shows it";
  }
}

class WizardAgreementTest : public WizardTestBase {
 protected:
  void SetUp() override {
    WizardTestBase::SetUp();
    // The current directory holds another agreement, which is never shown.
    ASSERT_TRUE(m_tree.MakeFolders("setup"));
    ASSERT_TRUE(m_tree.MakeFile("cwd\\agreement.txt", "Not the setup folder's agreement."));
    // Held by pointer so that TearDown can end it before m_host and the inherited members are
    // destroyed. Windows does not remove a folder that is still a process's current directory.
    m_cwd = std::make_unique<CCurrentDirectory>(m_tree.PathOf("cwd"));
  }
  void TearDown() override { m_cwd.reset(); }

  std::unique_ptr<CCurrentDirectory> m_cwd;
  CPageHost m_host;
};

TEST_F(WizardAgreementTest, TextComesUnchangedFromTheFileInTheSetupFolder) {
  struct Case {
    const char* name;
    bool present;
    // A std::string and not a char pointer, so that a case can carry a zero byte: "before", the
    // zero and "after" make 6 + 1 + 5 = 12 bytes.
    std::string bytes;
    std::string shown;
  };
  // The appended line is 50 bytes long, so the loop stops after 2000 lines at exactly 100000
  // bytes.
  std::string longText;  // past the 64 KB that older edit controls held
  while (longText.size() < 100000) longText += "Each line of the agreement ends in a line break.\r\n";
  const Case cases[] = {
      {"lines as they are", true, "First line\r\nSecond\tline\nthird \xE9\r\n", "First line\r\nSecond\tline\nthird \xE9\r\n"},
      {"empty file", true, "", ""},
      {"missing file", false, "", ""},
      {"a zero byte ends the text", true, std::string("before\0after", 12), "before"},
      {"no size limit", true, longText, longText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the missing-file case would find the empty file that the case before it left.
    // The result is ignored because on the first pass there is nothing to delete.
    DeleteFileA(m_tree.PathOf("setup\\agreement.txt").c_str());
    if (c.present) {
      ASSERT_TRUE(m_tree.MakeFile("setup\\agreement.txt", c.bytes));
    }
    CAgreementDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_AGREEMENT, &m_host));
    EXPECT_EQ(c.shown, WindowTextOf(GetDlgItem(page.m_hWnd, IDC_AGREEMENT_TEXT)));
  }
}

TEST_F(WizardAgreementTest, PagePlacesAndShowsItselfAtTheFramesTopLeftWithoutSelection) {
  ASSERT_TRUE(m_tree.MakeFile("setup\\agreement.txt", "Terms of use.\r\nMore terms."));
  CAgreementDlg page{m_settings};
  ASSERT_TRUE(page.Create(IDD_AGREEMENT, &m_host));
  EXPECT_TRUE(IsWindowVisible(page.m_hWnd));
  const RECT placed = RectInParent(page.m_hWnd);
  EXPECT_EQ(4, placed.left);
  EXPECT_EQ(4, placed.top);
  EXPECT_EQ(page.m_hWnd, GetWindow(m_host.m_hWnd, GW_CHILD)) << "first in the z-order";
  // The two start out different, so the equality check below fails if EM_GETSEL writes neither of
  // them.
  DWORD start = 1;
  DWORD end = 2;
  SendMessageA(GetDlgItem(page.m_hWnd, IDC_AGREEMENT_TEXT), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "nothing selected";
  EXPECT_NE(GetDlgItem(page.m_hWnd, IDC_AGREEMENT_TEXT), GetFocus()) << "the page takes no focus";
}

TEST_F(WizardAgreementTest, EachNewPageReadsTheFileAgain) {
  ASSERT_TRUE(m_tree.MakeFile("setup\\agreement.txt", "first"));
  CAgreementDlg first{m_settings};
  ASSERT_TRUE(first.Create(IDD_AGREEMENT, &m_host));
  // Written while the first page is still open, so that page must not keep the file locked, and
  // its text must stay "first".
  ASSERT_TRUE(m_tree.MakeFile("setup\\agreement.txt", "second"));
  CAgreementDlg second{m_settings};
  ASSERT_TRUE(second.Create(IDD_AGREEMENT, &m_host));
  EXPECT_EQ("first", WindowTextOf(GetDlgItem(first.m_hWnd, IDC_AGREEMENT_TEXT)));
  EXPECT_EQ("second", WindowTextOf(GetDlgItem(second.m_hWnd, IDC_AGREEMENT_TEXT)));
}

}  // namespace
