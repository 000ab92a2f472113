// What the pages show and accept: the version line of the welcome page, the
// agreement text as the file has it, and the group names that the group
// page refuses, for Next and for Back alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/e2e/WizardFixture.h"

namespace {

// ---------------------------------------------------------------------------
// Welcome page: the version of the setup folder's "TslyCap6.exe".

struct VersionCase {
  const char* m_pszTestName;
  const char* m_pszStandIn;
  const char* m_pszFirstLine;
};
std::ostream& operator<<(std::ostream& out, const VersionCase& c) { return out << c.m_pszStandIn; }

class WelcomeVersionTest : public WizardFixture, public testing::WithParamInterface<VersionCase> {};

TEST_P(WelcomeVersionTest, FirstLineNamesTheVersion) {
  SetupFolderContents contents;
  contents.m_strVersion = GetParam().m_pszStandIn;
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents));
  const CString label = m_wizard.GetPageControl(kVersionLabel).m_strText;
  const int lineEnd = label.Find('\n');
  ASSERT_GT(lineEnd, 0) << label.Str();
  CString firstLine = label.Left(lineEnd);
  firstLine.TrimRight("\r");
  EXPECT_EQ(GetParam().m_pszFirstLine, firstLine.Str());
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, WelcomeVersionTest,
    testing::Values(VersionCase{"Release", "6.2.1.0", "Tessaly ver. 6.02.01 "},
                    VersionCase{"Beta", "6.2.1.3", "Tessaly ver. 6.02.01 Beta 3"},
                    VersionCase{"TwoDigitParts", "6.20.1.0", "Tessaly ver. 6.20.01 "},
                    VersionCase{"LargeMinor", "6.100.0.0", "Tessaly ver. 6.100.00 "}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.m_pszTestName); });

// ---------------------------------------------------------------------------
// Agreement page: the file's bytes, unchanged; an empty or missing file
// gives an empty box, and the page works the same.

struct AgreementCase {
  const char* m_pszTestName;
  std::optional<std::string> m_file;
  const char* m_pszShown;
};
std::ostream& operator<<(std::ostream& out, const AgreementCase& c) { return out << c.m_pszTestName; }

class AgreementTextTest : public WizardFixture, public testing::WithParamInterface<AgreementCase> {};

TEST_P(AgreementTextTest, ShowsTheFileReadOnlyAndYesLeadsOn) {
  SetupFolderContents contents;
  contents.m_agreement = GetParam().m_file;
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Agreement));
  EXPECT_EQ(AgreementLook(), ReadLook());
  EXPECT_EQ(GetParam().m_pszShown, m_wizard.GetPageControl(kAgreementText).m_strText.Str());
  HWND edit = GetDlgItem(m_wizard.GetPageWindow(), kAgreementText);
  EXPECT_NE(0, GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Folder));
  EXPECT_FALSE(m_wizard.IsMessageBoxOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, AgreementTextTest,
    testing::Values(AgreementCase{"Lines", std::string("Line one\r\nLine two\r\n\r\nLast line"),
                                  "Line one\r\nLine two\r\n\r\nLast line"},
                    AgreementCase{"ZeroByteEndsTheText", std::string("Shown\0hidden", 12), "Shown"},
                    AgreementCase{"Empty", std::string(), ""},
                    AgreementCase{"Missing", std::nullopt, ""}),
    [](const testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.m_pszTestName); });

// Started from another folder (a command prompt, a shortcut, a deployment
// tool), setup still shows the agreement beside it, not one in that folder.
using AgreementFolderTest = WizardFixture;

TEST_F(AgreementFolderTest, ComesFromTheSetupFolderWhateverTheCurrentFolder) {
  CScratchFolder elsewhere;
  ASSERT_TRUE(elsewhere.IsValid());
  ASSERT_TRUE(WriteFileBytes(elsewhere.GetPathOf("agreement.txt"), "Another folder's agreement."));
  SetupFolderContents contents;
  contents.m_agreement = "The setup folder's agreement.";
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents, "", elsewhere.GetPath()));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Agreement));
  EXPECT_EQ("The setup folder's agreement.", m_wizard.GetPageControl(kAgreementText).m_strText.Str());
}

// ---------------------------------------------------------------------------
// Group page: names of fewer than three characters after trimming, and the
// name of the Startup folder in any case, are refused with a message and the
// page stays; every other name is taken. The test's Startup folders are
// "...\user\Startup" and "...\common\Startup".

const char kGroupTooShort[] = "Error: Please enter a valid group name, minimum 3 letters";
const char kGroupIsStartup[] = "Error: Can not install shortcuts into this group, please select a different name.";

struct GroupCase {
  const char* m_pszTestName;
  const char* m_pszTyped;
  const char* m_pszMessage;  // null: accepted
};
std::ostream& operator<<(std::ostream& out, const GroupCase& c) { return out << "\"" << c.m_pszTyped << "\""; }

class GroupNameTest : public WizardFixture, public testing::WithParamInterface<GroupCase> {};

TEST_P(GroupNameTest, NextTakesOrRefusesTheName) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Group));
  ASSERT_TRUE(m_wizard.SetPageText(kGroupEdit, GetParam().m_pszTyped));
  if (GetParam().m_pszMessage == nullptr) {
    ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
    return;
  }
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(GetParam().m_pszMessage));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Group, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
  EXPECT_EQ(GetParam().m_pszTyped, m_wizard.GetPageControl(kGroupEdit).m_strText.Str()) << "the typed text changed";
  EXPECT_EQ(MiddleLook(), ReadLook());
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, GroupNameTest,
    testing::Values(GroupCase{"Empty", "", kGroupTooShort},
                    GroupCase{"BlanksOnly", "     ", kGroupTooShort},
                    GroupCase{"TwoLettersWithBlanks", "  ab  ", kGroupTooShort},
                    GroupCase{"Startup", "Startup", kGroupIsStartup},
                    GroupCase{"StartupCapitalsWithBlanks", "  STARTUP ", kGroupIsStartup},
                    GroupCase{"StartupMixedCase", "sTaRtUp", kGroupIsStartup},
                    GroupCase{"ThreeLetters", "abc", nullptr},
                    GroupCase{"StartupAfterBackslash", "Tools\\Startup", nullptr},
                    GroupCase{"StartupBesideAWord", "Startup Tools", nullptr}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.m_pszTestName); });

class GroupBackTest : public WizardFixture {};

TEST_F(GroupBackTest, BackIsRefusedOnAnInvalidNameAndTakenOnAValidOne) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Group));
  ASSERT_TRUE(m_wizard.SetPageText(kGroupEdit, " x "));
  ASSERT_TRUE(m_wizard.ClickFrameButton(kBackButton));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(kGroupTooShort));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Group, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();

  // After the refusal the wizard still knows where it is: Back leads to the
  // folder page, Next from there to the group page again.
  ASSERT_TRUE(m_wizard.SetPageText(kGroupEdit, "Capture Tools"));
  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Folder));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Group));
  EXPECT_EQ("Capture Tools", m_wizard.GetPageControl(kGroupEdit).m_strText.Str());
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
}

TEST_F(GroupBackTest, MessagePictureOfTheStartupName) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Group));
  ASSERT_TRUE(m_wizard.SetPageText(kGroupEdit, "startup"));
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(kGroupIsStartup, "message-24"));
}

}  // namespace
