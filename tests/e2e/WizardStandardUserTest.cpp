// The wizard as a standard user runs it: the process holds no administrator
// rights. Next on the folder page with "All Users" chosen says why it cannot
// go on and stays there; Back is never refused; "Current User" goes on and
// installs for that user alone.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/WizardFixture.h"

namespace {

const char kNeedsAdministrator[] =
    "Installing Tessaly 6 for all users needs administrator rights.\nPlease choose to install for the current user "
    "only, or run this setup again as an administrator.";

class WizardStandardUserTest : public WizardFixture {};

TEST_F(WizardStandardUserTest, AllUsersIsRefusedOnNextAndCurrentUserInstalls) {
  SetupFolderContents contents;
  contents.m_strSetupProgram = GetBuiltStandardUserSetupPath();
  const CString logPath = m_records.GetPathOf("setup.log");
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents, "-log \"" + logPath + "\""));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_TRUE(m_wizard.SetPageCheck(kAllUsersRadio, true, kStepTimeoutMs));

  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(kNeedsAdministrator, "message-27"));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
  EXPECT_EQ(MiddleLook(), ReadLook());
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kAllUsersRadio)) << "the choice was changed";
  EXPECT_FALSE(PathExists(InstallDir()));

  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Agreement));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Folder));
  ASSERT_TRUE(m_wizard.SetPageCheck(kCurrentUserRadio, true, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Group));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  EXPECT_TRUE(PathExists(InstallDir() + "\\TslyCap6.exe"));
  EXPECT_TRUE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6\\Tessaly 6.lnk"));
  EXPECT_EQ("A", ReadMachineValue(kProductKeyPath, "AllUsers").Str());

  // The refusal inside the wizard is in the log with its answer.
  std::string text;  // a box's line breaks are written as "\n"
  for (const char* p = kNeedsAdministrator; *p != '\0'; ++p) text += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  const std::string log = ReadFileBytes(logPath);
  const size_t shown = log.find("Message box shown: \"" + text + "\"");
  ASSERT_NE(std::string::npos, shown) << log;
  EXPECT_NE(std::string::npos, log.find("Message box answered: OK", shown)) << log;
}

}  // namespace
