#pragma once
// One run of setup.exe with its wizard, driven from this process: a setup
// folder, the current user's and all users' shell folders pointed at a
// scratch tree, web pages recorded instead of opened, and everything the
// installation leaves taken away afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/String.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/WizardDriver.h"
#include "tests/support/ShellFolders.h"

constexpr DWORD kWizardShowTimeoutMs = 20000;
constexpr DWORD kStepTimeoutMs = 10000;
constexpr DWORD kInstallTimeoutMs = 60000;
constexpr DWORD kBoxPaintTimeoutMs = 5000;

// Texts of the wizard.
inline const char kSetupTitle[] = "Tessaly Setup";
inline const char kAgreementCaption[] = "Please accept the License Agreement";
inline const char kCancelQuestion[] = "Do you really want to cancel Tessaly setup?";
inline const char kInstalledText[] = "Tessaly 6 has been successfully installed.";
inline const char kPressFinishText[] = "Press the Finish button to exit this installation.";
inline const char kReadyText[] = "You are now ready to install Tessaly.";
inline const char kReadyHint[] =
    "Press the Next button to begin the installation or the Back button to change your selections.";
inline const char kInstallingText[] = "Installing Tessaly, please wait...";
inline const char kInstalledPage[] = "http://www.corvantis.com/tspro/installed.asp";

// Exit statuses of setup.exe.
constexpr DWORD kExitCompleted = 0;
constexpr DWORD kExitUserStopped = 1602;
constexpr DWORD kExitInstallFailed = 1603;
constexpr DWORD kExitRestartNeeded = 3010;

// Ids of the pages' controls.
constexpr int kVersionLabel = 1003;
constexpr int kAgreementText = 1000;
constexpr int kCurrentUserRadio = 1001;
constexpr int kAllUsersRadio = 1002;
constexpr int kBrowseButton = 1005;
constexpr int kFolderNote = 1006;
constexpr int kFolderLabel = 1013;
constexpr int kGroupEdit = 1000;
constexpr int kAutoStartCheck = 1008;
constexpr int kDesktopIconCheck = 1009;
constexpr int kInstallingLabel = 1009;
constexpr int kReadyLabel = 1010;
constexpr int kReadyHintLabel = 1011;
constexpr int kRunAfterCheck = 1012;

// The frame as a person sees it at one position.
struct FrameLook {
  CString m_strCaption;
  bool m_bBackShown;
  bool m_bBackEnabled;
  CString m_strNext;
  bool m_bNextEnabled;
  CString m_strCancel;
  bool m_bCancelEnabled;
  bool m_bPictureShown;
  friend bool operator==(const FrameLook& a, const FrameLook& b) {
    return a.m_strCaption == b.m_strCaption && a.m_bBackShown == b.m_bBackShown &&
           a.m_bBackEnabled == b.m_bBackEnabled && a.m_strNext == b.m_strNext &&
           a.m_bNextEnabled == b.m_bNextEnabled && a.m_strCancel == b.m_strCancel &&
           a.m_bCancelEnabled == b.m_bCancelEnabled && a.m_bPictureShown == b.m_bPictureShown;
  }
};
std::ostream& operator<<(std::ostream& out, const FrameLook& look);

// The looks the frame has at its positions.
FrameLook WelcomeLook();
FrameLook AgreementLook();
FrameLook MiddleLook();  // folder, group and ready pages
FrameLook InstalledLook();

class WizardFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the setup folder, starts setup (in the setup folder unless
  // `currentFolder` names another) and waits for the welcome page.
  void StartWizard(const SetupFolderContents& contents = SetupFolderContents(), const CString& arguments = "",
                   const CString& currentFolder = "");

  FrameLook ReadLook() const;
  // Clicks a frame button and waits for the page.
  void Press(int button, WizardPage expected);
  // From the welcome page on to `page`, with the default answers.
  void GoForwardTo(WizardPage page);
  // Next on the ready page; waits for Finish.
  void Install();
  // Finish: the wizard ends with the status.
  void Finish(DWORD exitStatus);
  // Opens the cancel question with `button` (Cancel, or "No" on the
  // agreement page), checks it, and answers it.
  void AnswerCancelQuestion(int button, int answer);
  // The first message box over the wizard, read and checked against the
  // title and text; answered with OK.
  void ExpectMessageAndConfirm(const char* text, const char* pictureName = nullptr);
  // Saves the frame's picture under the name.
  void SavePicture(const char* name) const;

  void ExpectEndedWith(DWORD exitStatus);
  void ExpectNothingInstalled() const;

  CString InstallDir() const { return m_strInstallDir; }
  std::string UserPrograms() const { return m_shellFolders->UserPrograms(); }
  std::string UserDesktop() const { return m_shellFolders->UserDesktop(); }
  std::string UserStartup() const { return m_shellFolders->UserStartup(); }

  CScratchFolder m_shellRoot;
  std::unique_ptr<CTestShellFolders> m_shellFolders;
  std::unique_ptr<CInstallCleanup> m_cleanup;
  CScratchFolder m_records;
  std::unique_ptr<CPageRecorder> m_pages;
  CSetupFolder m_setup;
  CTestProcess m_process;
  CWizardDriver m_wizard{m_process};
  CString m_strInstallDir;  // where the installation goes unless a test browses
};
