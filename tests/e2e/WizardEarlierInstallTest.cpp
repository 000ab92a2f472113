// The wizard over an earlier installation: the version question first
// (message 16 for an older new version, 17 for the same), then the folder
// page, which proposes the earlier folder and tells whenever the destination
// holds a copy of this version.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/Handles.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/support/ScreenPicture.h"
#include "tests/e2e/WizardFixture.h"

namespace {

const char kPreviousCopyNote[] =
    "This folder already contains a previous copy of Tessaly 6. To upgrade or re-install that copy, please do not "
    "change the destination folder.";
const char kTemplateNote[] = "To install into a different folder, Click Browse, and select another one.";

struct EarlierCase {
  const char* m_pszTestName;
  const char* m_pszInstalled;  // stand-in version of the earlier installation
  const char* m_pszQuestion;
  const char* m_pszPicture;
};
std::ostream& operator<<(std::ostream& out, const EarlierCase& c) { return out << c.m_pszTestName; }

class EarlierInstallTest : public WizardFixture, public testing::WithParamInterface<EarlierCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WizardFixture::SetUp());
    ASSERT_TRUE(m_earlier.IsValid());
    ASSERT_TRUE(m_earlier.CopyIn(GetStandInPath(GetParam().m_pszInstalled), "TslyCap6.exe"));
    ASSERT_TRUE(RegisterEarlierFolder(m_earlier.GetPath()));
    m_strInstallDir = m_earlier.GetPath();
  }

  static bool RegisterEarlierFolder(const CString& folder) {
    UniqueRegKey key;
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKeyPath, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                           key.Receive(), nullptr) == ERROR_SUCCESS &&
           RegSetValueExA(key.Get(), "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                          folder.GetLength() + 1) == ERROR_SUCCESS;
  }

  CString Note() const { return m_wizard.GetPageControl(kFolderNote).m_strText; }

  // The page sets the folder's label before the note: a note read the moment
  // the label changes may still be the earlier one.
  void ExpectNote(const char* expected) const {
    WaitUntil(kStepTimeoutMs, [&] { return Note().Str() == expected; });
    EXPECT_EQ(expected, Note().Str());
  }

  // Browses to `folder`; waits for the page to show `destination`.
  void BrowseTo(const CString& folder, const CString& destination) {
    ASSERT_TRUE(m_wizard.ClickPageButton(kBrowseButton));
    HWND browser = m_wizard.WaitForFolderBrowser(kStepTimeoutMs);
    ASSERT_NE(nullptr, browser) << "no folder browser";
    ASSERT_TRUE(ChooseFolder(browser, folder, kStepTimeoutMs)) << folder.Str();
    ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return m_wizard.GetPageControl(kFolderLabel).m_strText == destination; }))
        << "shown: " << m_wizard.GetPageControl(kFolderLabel).m_strText.Str();
  }

  CScratchFolder m_earlier;
  CScratchFolder m_choices;
};

TEST_P(EarlierInstallTest, YesToTheQuestionOpensTheWizardOnTheEarlierFolder) {
  ASSERT_TRUE(m_setup.Make(SetupFolderContents()));
  ASSERT_TRUE(m_setup.Start(m_process));
  HWND box = m_wizard.WaitForMessageBox(kWizardShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no version question";
  const MessageBoxContent content = ReadMessageBox(box, kBoxPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ(GetParam().m_pszQuestion, content.m_strText.Str());
  EXPECT_EQ((std::vector<int>{IDYES, IDNO}), content.GetButtonIds());
  EXPECT_EQ(BoxIcon::Question, content.m_icon);
  EXPECT_TRUE(SaveWindowPicture(box, GetParam().m_pszPicture));
  ASSERT_TRUE(PressButton(box, IDYES, kStepTimeoutMs));

  // The wizard shows the new version and proposes the earlier folder.
  ASSERT_TRUE(m_wizard.WaitForFrame(kWizardShowTimeoutMs)) << "no wizard after Yes";
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Welcome, kStepTimeoutMs));
  EXPECT_EQ(0, m_wizard.GetPageControl(kVersionLabel).m_strText.Find("Tessaly ver. 6.02.01 "));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  EXPECT_EQ(m_earlier.GetPath(), m_wizard.GetPageControl(kFolderLabel).m_strText);
  EXPECT_EQ(kPreviousCopyNote, Note().Str());
  SavePicture("wizard-folder-previous-copy");

  // The note follows the destination: a folder without the program, then
  // one with it.
  ASSERT_TRUE(m_choices.IsValid());
  const CString other = m_choices.GetPathOf("Other");
  ASSERT_TRUE(MakeFolders(other));
  ASSERT_TRUE(WriteFileBytes(other + "\\notes.txt", "notes"));
  ASSERT_NO_FATAL_FAILURE(BrowseTo(other, other + "\\Tessaly 6"));
  ExpectNote(kTemplateNote);
  const CString copy = m_choices.GetPathOf("Copy");
  ASSERT_TRUE(MakeFolders(copy));
  ASSERT_TRUE(WriteFileBytes(copy + "\\TslyCap6.exe", "program"));
  ASSERT_NO_FATAL_FAILURE(BrowseTo(copy, copy));
  ExpectNote(kPreviousCopyNote);

  ASSERT_NO_FATAL_FAILURE(AnswerCancelQuestion(kCancelButton, IDYES));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, EarlierInstallTest,
    testing::Values(EarlierCase{"OlderVersionThanInstalled", "6.20.1.0",
                                "Tessaly v. 6.20.01.00 is already installed on this machine. You are trying to "
                                "install an older version 6.02.01.00 .\n\nDo you still want to continue?",
                                "message-16"},
                    EarlierCase{"SameVersionAsInstalled", "6.2.1.0",
                                "Tessaly ver. 6.02.01.00 is already installed on this machine.\n\nWould you like to "
                                "run this setup again to select different options or repair the files?",
                                "message-17"}),
    [](const testing::TestParamInfo<EarlierCase>& info) { return std::string(info.param.m_pszTestName); });

}  // namespace
