// A first installation through every page of the wizard, driven from this
// process as a person would click it, with pictures of every position; the
// result is read back from disk, registry and the recorded web page.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/WizardFixture.h"

namespace {

class WizardTest : public WizardFixture {};

// The first line of a multi-line label.
CString FirstLine(const CString& text) {
  const int end = text.Find('\n');
  CString line = end < 0 ? text : text.Left(end);
  line.TrimRight("\r");
  return line;
}

TEST_F(WizardTest, FirstInstallationThroughEveryPage) {
  SetupFolderContents contents;
  contents.m_agreement = std::string("Tessaly 6 licence.\r\n\r\n1. You may use it.\r\n2. Read it all.\r\n");
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents));

  EXPECT_EQ(WelcomeLook(), ReadLook());
  EXPECT_EQ(kNextButton, m_wizard.GetFocusId());
  EXPECT_EQ("Tessaly ver. 6.02.01 ", FirstLine(m_wizard.GetPageControl(kVersionLabel).m_strText).Str());
  SavePicture("wizard-welcome");

  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Agreement));
  EXPECT_EQ(AgreementLook(), ReadLook());
  EXPECT_EQ(kNextButton, m_wizard.GetFocusId());
  EXPECT_EQ(*contents.m_agreement, m_wizard.GetPageControl(kAgreementText).m_strText.Str());
  SavePicture("wizard-agreement");

  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Folder));
  EXPECT_EQ(MiddleLook(), ReadLook());
  EXPECT_EQ(InstallDir(), m_wizard.GetPageControl(kFolderLabel).m_strText);
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kCurrentUserRadio));
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kAllUsersRadio));
  SavePicture("wizard-folder");

  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Group));
  EXPECT_EQ(MiddleLook(), ReadLook());
  EXPECT_EQ("Tessaly 6", m_wizard.GetPageControl(kGroupEdit).m_strText.Str());
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kAutoStartCheck));
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kDesktopIconCheck));
  SavePicture("wizard-group");

  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
  EXPECT_EQ(MiddleLook(), ReadLook());
  EXPECT_EQ(kReadyText, m_wizard.GetPageControl(kReadyLabel).m_strText.Str());
  EXPECT_EQ(kReadyHint, m_wizard.GetPageControl(kReadyHintLabel).m_strText.Str());
  EXPECT_FALSE(m_wizard.GetPageControl(kInstallingLabel).m_bVisible);
  EXPECT_FALSE(m_wizard.GetPageControl(kRunAfterCheck).m_bVisible);
  SavePicture("wizard-ready");
  HWND readyPage = m_wizard.GetPageWindow();

  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(readyPage, m_wizard.GetPageWindow()) << "the ready page was not kept for the installation";
  EXPECT_EQ(InstalledLook(), ReadLook());
  EXPECT_EQ(kNextButton, m_wizard.GetFocusId());
  EXPECT_EQ(kInstalledText, m_wizard.GetPageControl(kReadyLabel).m_strText.Str());
  EXPECT_EQ(kPressFinishText, m_wizard.GetPageControl(kReadyHintLabel).m_strText.Str());
  EXPECT_FALSE(m_wizard.GetPageControl(kInstallingLabel).m_bVisible);
  const ControlState runAfter = m_wizard.GetPageControl(kRunAfterCheck);
  EXPECT_TRUE(runAfter.m_bVisible);
  EXPECT_EQ("Run Tessaly", runAfter.m_strText.Str());
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kRunAfterCheck));
  SavePicture("wizard-installed");
  EXPECT_TRUE(m_pages->GetPages().empty()) << "a page opened before Finish";

  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  // Files, the install log, the shortcuts of the group and the desktop.
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.0")), ReadFileBytes(InstallDir() + "\\TslyCap6.exe"));
  EXPECT_EQ("Tessaly 6 read me.\r\n", ReadFileBytes(InstallDir() + "\\readme.txt"));
  const CString group = CString(UserPrograms().c_str()) + "\\Tessaly 6";
  std::string log = JoinLines({"File Copy: TslyCap6.exe", "File Copy: readme.txt"}) +
                    "\r\nFile Overwrite: TslUnInst.jnl\r\nMade Dir: " + group.Str() + "\r\n";
  for (const CString& link : GroupLinkNames()) {
    EXPECT_TRUE(PathExists(group + "\\" + link)) << link.Str();
    log += "Shell Link: " + group.Str() + "\\" + link.Str() + "\r\n";
  }
  const CString desktopLink = CString(UserDesktop().c_str()) + "\\Tessaly 6.lnk";
  EXPECT_TRUE(PathExists(desktopLink));
  log += "Shell Link: " + desktopLink.Str() + "\r\n";
  EXPECT_FALSE(PathExists(CString(UserStartup().c_str()) + "\\Tessaly 6.lnk")) << "auto-start was not asked for";
  EXPECT_EQ(log, ReadFileBytes(InstallDir() + "\\TslUnInst.log"));

  // Registry: a current-user installation of 6.2.1.0 in the default folder.
  EXPECT_EQ("A", ReadMachineValue(kProductKeyPath, "AllUsers").Str());
  EXPECT_EQ(InstallDir(), ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_EQ(InstallDir() + "\\TslyCap6.exe", ReadMachineValue(kAppPathKeyPath, ""));
  EXPECT_EQ("Tessaly 6", ReadMachineValue(kUninstallKeyPath, "DisplayName").Str());
  EXPECT_EQ("6.02.01", ReadMachineValue(kUninstallKeyPath, "DisplayVersion").Str());
  // Quoted: the path holds blanks.
  EXPECT_EQ("\"" + InstallDir() + "\\TslUnInst.exe\"", ReadMachineValue(kUninstallKeyPath, "UninstallString"));

  // The closing page of a first installation without a web shortcut.
  ASSERT_TRUE(m_pages->WaitForPages(1, kStepTimeoutMs)) << "no page was opened";
  ASSERT_TRUE(m_pages->WaitUntilSettled(kStepTimeoutMs)) << "a page recorder did not end";
  EXPECT_EQ((std::vector<CString>{kInstalledPage}), m_pages->GetPages());
}

TEST_F(WizardTest, AllUsersInstallationUsesTheCommonFoldersAndIsRecordedSo) {
  ASSERT_NO_FATAL_FAILURE(StartWizard());
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_TRUE(m_wizard.SetPageCheck(kAllUsersRadio, true, kStepTimeoutMs));
  EXPECT_FALSE(m_wizard.IsPageControlChecked(kCurrentUserRadio));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Group));
  ASSERT_TRUE(m_wizard.SetPageCheck(kAutoStartCheck, true, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Ready));
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  const CString group = CString(m_shellFolders->CommonPrograms().c_str()) + "\\Tessaly 6";
  for (const CString& link : GroupLinkNames()) EXPECT_TRUE(PathExists(group + "\\" + link)) << link.Str();
  EXPECT_TRUE(PathExists(CString(m_shellFolders->CommonDesktop().c_str()) + "\\Tessaly 6.lnk"));
  EXPECT_TRUE(PathExists(CString(m_shellFolders->CommonStartup().c_str()) + "\\Tessaly 6.lnk"));
  EXPECT_FALSE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6")) << "the user's own group was made";
  EXPECT_FALSE(PathExists(CString(UserDesktop().c_str()) + "\\Tessaly 6.lnk"));
  EXPECT_EQ("B", ReadMachineValue(kProductKeyPath, "AllUsers").Str());
  const std::string log = ReadFileBytes(InstallDir() + "\\TslUnInst.log");
  EXPECT_NE(std::string::npos, log.find("\r\nMade Dir: " + group.Str() + "\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("Shell Link: " + m_shellFolders->CommonStartup() + "\\Tessaly 6.lnk\r\n")) << log;
}

}  // namespace
