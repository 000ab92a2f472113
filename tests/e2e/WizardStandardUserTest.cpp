// The wizard as a person without administrator rights runs it. "Current
// User" installs into that user's own programs folder and registers under
// HKEY_CURRENT_USER, and the user's next setup upgrades it with its group.
// "All Users" asks Windows for an elevated start of the same setup with the
// choices made so far, once: a declined prompt says why setup cannot go on
// (string 27) and stays on the page; an accepted one hands the installation
// over, and the setup started so, lacking the rights still, never asks again.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <memory>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/EnvironmentValue.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/ProcessList.h"
#include "tests/e2e/WizardFixture.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"

namespace {

const char kNeedsAdministrator[] =
    "Installing Tessaly 6 for all users needs administrator rights.\nPlease choose to install for the current user "
    "only, or run this setup again as an administrator.";

// One request for an elevated start, as the standard user's build records it.
struct ElevationRequest {
  std::string m_strVerb, m_strFile, m_strParameters, m_strDirectory;
  unsigned long m_nMask = 0;
};

class WizardStandardUserTest : public WizardFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WizardFixture::SetUp());
    m_strInstallDir = GetUserDefaultInstallDir();
    ASSERT_FALSE(m_strInstallDir.IsEmpty()) << "LOCALAPPDATA is not set";
    m_record = std::make_unique<CEnvironmentValue>("TSL_ELEVATION_RECORD", m_records.GetPathOf("elevation.txt"));
  }
  void TearDown() override {
    m_child.Terminate();
    WizardFixture::TearDown();
    m_record.reset();
  }

  static SetupFolderContents StandardUserSetup(const char* version = "6.2.1.0") {
    SetupFolderContents contents;
    contents.m_strSetupProgram = GetBuiltStandardUserSetupPath();
    contents.m_strVersion = version;
    contents.m_payloadList.push_back("File Copy: setup.exe>TslUnInst.exe");
    return contents;
  }

  std::vector<ElevationRequest> ReadRequests() const {
    std::vector<ElevationRequest> requests;
    const CString record = m_records.GetPathOf("elevation.txt");
    std::istringstream lines(PathExists(record) ? ReadFileBytes(record) : std::string());
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
      if (fields.size() != 5) {
        ADD_FAILURE() << "not a request: " << line;
        continue;
      }
      requests.push_back({fields[0], fields[1], fields[2], fields[3], std::stoul(fields[4])});
    }
    return requests;
  }

  // The folder page with "All Users" chosen; Next asks for the elevated start.
  void ChooseAllUsersAndGoOn() {
    ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
    ASSERT_TRUE(m_wizard.SetPageCheck(kAllUsersRadio, true, kStepTimeoutMs));
    ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  }

  std::unique_ptr<CEnvironmentValue> m_record;
  CTestProcess m_child;
};

TEST_F(WizardStandardUserTest, CurrentUserInstallsIntoTheUsersFolderAndTheNextSetupUpgradesIt) {
  // A Start menu holds other programs too: the upgrade's removal of the old
  // group's folder stops there.
  ASSERT_TRUE(WriteFileBytes(CString(UserPrograms().c_str()) + "\\Other program.lnk", "link"));
  ASSERT_NO_FATAL_FAILURE(StartWizard(StandardUserSetup("6.1.0.0")));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  EXPECT_EQ(m_strInstallDir, m_wizard.GetPageControl(kFolderLabel).m_strText) << "the user's programs folder";
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kCurrentUserRadio));
  ASSERT_NO_FATAL_FAILURE(SavePicture("wizard-folder-standard-user"));

  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Group));
  ASSERT_TRUE(m_wizard.SetPageText(kGroupEdit, "Tessaly Tools"));
  m_cleanup->AddGroup("Tessaly Tools");
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));

  const CString groupLink = CString(UserPrograms().c_str()) + "\\Tessaly Tools\\Tessaly 6.lnk";
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.1.0.0")), ReadFileBytes(m_strInstallDir + "\\TslyCap6.exe"));
  EXPECT_TRUE(PathExists(groupLink));
  EXPECT_FALSE(PathExists(GetDefaultInstallDir()));
  EXPECT_EQ(m_strInstallDir, ReadUserValue(kProductKeyPath, "Path"));
  EXPECT_EQ(CString("A"), ReadUserValue(kProductKeyPath, "AllUsers"));
  EXPECT_EQ(m_strInstallDir + "\\TslyCap6.exe", ReadUserValue(kAppPathKeyPath, ""));
  EXPECT_EQ(CString("6.01.00"), ReadUserValue(kUninstallKeyPath, "DisplayVersion"));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "Path"));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kUninstallKeyPath, "DisplayName"));
  EXPECT_TRUE(ReadRequests().empty()) << "an installation for the user asked for elevation";

  // The next setup of that user finds it, upgrades it in place, and keeps
  // its group.
  CSetupFolder newer;
  ASSERT_TRUE(newer.Make(StandardUserSetup("6.2.1.0")));
  CTestProcess upgrade;
  const CString log = m_records.GetPathOf("upgrade.log");
  ASSERT_TRUE(newer.Start(upgrade, "-s -log \"" + log + "\""));
  ASSERT_TRUE(upgrade.WaitForExit(kInstallTimeoutMs));
  EXPECT_EQ(kExitCompleted, upgrade.GetExitCode());
  EXPECT_EQ(ReadFileBytes(GetStandInPath("6.2.1.0")), ReadFileBytes(m_strInstallDir + "\\TslyCap6.exe"));
  EXPECT_TRUE(PathExists(groupLink)) << "the group was not recovered\n" << ReadFileBytes(log);
  EXPECT_FALSE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6"));
  EXPECT_EQ(CString("6.02.01"), ReadUserValue(kUninstallKeyPath, "DisplayVersion"));
  EXPECT_FALSE(PathExists(GetDefaultInstallDir()));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "Path"));
}

// The prompt declined: string 27 as ever, the person stays on the page and
// may install for the current user.
TEST_F(WizardStandardUserTest, ADeclinedElevationPromptKeepsTheMessageAndThePage) {
  const CEnvironmentValue declined("TSL_ELEVATION_ANSWER", "declined");
  const CString logPath = m_records.GetPathOf("setup.log");
  ASSERT_NO_FATAL_FAILURE(StartWizard(StandardUserSetup(), "-log \"" + logPath + "\""));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_TRUE(m_wizard.SetPageCheck(kAllUsersRadio, true, kStepTimeoutMs));
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(kNeedsAdministrator, "message-27"));
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
  EXPECT_EQ(MiddleLook(), ReadLook());
  EXPECT_TRUE(m_wizard.IsPageControlChecked(kAllUsersRadio)) << "the choice was changed";
  EXPECT_FALSE(PathExists(InstallDir()));
  EXPECT_FALSE(PathExists(GetDefaultInstallDir()));

  // The request: this very program file, from its setup folder, elevated,
  // with a handle to wait on, and the scope chosen.
  const std::vector<ElevationRequest> requests = ReadRequests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("runas", requests[0].m_strVerb);
  EXPECT_EQ(0, lstrcmpiA(m_setup.GetSetupPath(), requests[0].m_strFile.c_str())) << requests[0].m_strFile;
  EXPECT_EQ(0, lstrcmpiA(m_setup.GetPath(), requests[0].m_strDirectory.c_str())) << requests[0].m_strDirectory;
  // The given arguments first, a path in quotes only where it holds a blank.
  const std::string given = logPath.Find(' ') >= 0 ? "\"" + std::string(logPath.Str()) + "\"" : logPath.Str();
  EXPECT_EQ("-log " + given + " -allusers -elevated \"\"", requests[0].m_strParameters);
  EXPECT_NE(0u, requests[0].m_nMask & SEE_MASK_NOCLOSEPROCESS);

  ASSERT_NO_FATAL_FAILURE(Press(kBackButton, WizardPage::Agreement));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Folder));
  ASSERT_TRUE(m_wizard.SetPageCheck(kCurrentUserRadio, true, kStepTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Group));
  ASSERT_NO_FATAL_FAILURE(Press(kNextButton, WizardPage::Ready));
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(Finish(kExitCompleted));
  EXPECT_TRUE(PathExists(InstallDir() + "\\TslyCap6.exe"));
  EXPECT_EQ(CString("A"), ReadUserValue(kProductKeyPath, "AllUsers"));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "AllUsers"));
  EXPECT_EQ(1u, ReadRequests().size());

  // The declined prompt and the refusal are in the log, the refusal with its answer.
  std::string text;  // a box's line breaks are written as "\n"
  for (const char* p = kNeedsAdministrator; *p != '\0'; ++p) text += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  const std::string log = ReadFileBytes(logPath);
  const size_t declinedAt = log.find("The elevation prompt was declined");
  ASSERT_NE(std::string::npos, declinedAt) << log;
  const size_t shown = log.find("Message box shown: \"" + text + "\"", declinedAt);
  ASSERT_NE(std::string::npos, shown) << log;
  EXPECT_NE(std::string::npos, log.find("Message box answered: OK", shown)) << log;
}

// The prompt accepted (under Wine, Windows' own call starts the program):
// the same setup starts again with the folder chosen and all users, on the
// folder page; this one ends with its status. The start, lacking the rights
// here still, says so rather than asking again.
TEST_F(WizardStandardUserTest, AnAcceptedElevationPromptHandsOverOnce) {
  CScratchFolder chosen;
  ASSERT_TRUE(chosen.IsValid());
  const CString folder = chosen.GetPathOf("Shared Apps");
  ASSERT_TRUE(MakeFolders(folder));
  m_cleanup->AddInstallFolder(folder);
  ASSERT_NO_FATAL_FAILURE(StartWizard(StandardUserSetup(), "-autostart"));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_TRUE(m_wizard.ClickPageButton(kBrowseButton));
  HWND browser = m_wizard.WaitForFolderBrowser(kStepTimeoutMs);
  ASSERT_NE(nullptr, browser) << "no folder browser";
  ASSERT_TRUE(ChooseFolder(browser, folder, kStepTimeoutMs));
  ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return m_wizard.GetPageControl(kFolderLabel).m_strText == folder; }));
  ASSERT_TRUE(m_wizard.SetPageCheck(kAllUsersRadio, true, kStepTimeoutMs));
  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));

  DWORD childId = 0;
  ASSERT_TRUE(WaitUntil(kWizardShowTimeoutMs, [&] {
    for (const RunningProcess& process : ListProcesses())
      if (process.m_nParentId == m_process.GetId() && process.m_strExeFile.CompareNoCase("setup.exe") == 0)
        childId = process.m_nId;
    return childId != 0;
  })) << "no setup was started";
  ASSERT_TRUE(m_child.Adopt(childId));
  const std::vector<ElevationRequest> requests = ReadRequests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("-autostart -allusers -elevated \"" + std::string(folder.Str()) + "\"", requests[0].m_strParameters);

  // The first wizard goes; the started one opens where the person was.
  CWizardDriver started(m_child);
  ASSERT_TRUE(started.WaitForFrame(kWizardShowTimeoutMs)) << "the started setup showed no wizard";
  ASSERT_TRUE(started.WaitForPage(WizardPage::Folder, kStepTimeoutMs)) << "shown: " << started.GetPage();
  EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return m_wizard.GetPageWindow() == nullptr; }))
      << "the first wizard stayed";
  EXPECT_TRUE(started.IsPageControlChecked(kAllUsersRadio));
  EXPECT_EQ(folder, started.GetPageControl(kFolderLabel).m_strText);
  EXPECT_TRUE(m_process.IsRunning()) << "the first setup did not wait for the one it started";

  // Never a loop: without the rights still, string 27, and no request.
  ASSERT_TRUE(started.ClickFrameButton(kNextButton));
  HWND box = started.WaitForMessageBox(kStepTimeoutMs);
  ASSERT_NE(nullptr, box) << "no message";
  EXPECT_EQ(kNeedsAdministrator, ReadMessageBox(box, kBoxPaintTimeoutMs).m_strText.Str());
  ASSERT_TRUE(PressButton(box, IDOK, kStepTimeoutMs));
  EXPECT_EQ(1u, ReadRequests().size()) << "the started setup asked again";

  // Its end is the first one's.
  ASSERT_TRUE(started.WaitForPage(WizardPage::Folder, kStepTimeoutMs));
  ASSERT_TRUE(started.ClickFrameButton(kCancelButton));
  HWND question = started.WaitForMessageBox(kStepTimeoutMs);
  ASSERT_NE(nullptr, question) << "no cancel question";
  ASSERT_TRUE(PressButton(question, IDYES, kStepTimeoutMs));
  ASSERT_TRUE(m_child.WaitForExit(kStepTimeoutMs));
  EXPECT_EQ(kExitUserStopped, m_child.GetExitCode());
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
  EXPECT_FALSE(PathExists(folder + "\\TslyCap6.exe"));
  EXPECT_EQ(CString("<missing>"), ReadUserValue(kProductKeyPath, "Path"));
  EXPECT_EQ(CString("<missing>"), ReadMachineValue(kProductKeyPath, "Path"));
}

}  // namespace
