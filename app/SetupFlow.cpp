#include "app/SetupFlow.h"

#include <windows.h>

#include <cstdlib>

#include "app/ClosingPage.h"
#include "app/Elevation.h"
#include "app/ExitStatus.h"
#include "app/FileVersion.h"
#include "app/PreviousInstall.h"
#include "app/SetupOptions.h"
#include "app/SetupSettings.h"
#include "app/SystemPaths.h"
#include "app/Vendor.h"
#include "app/Version.h"
#include "app/VersionQuestion.h"
#include "framework/Handles.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"
#include "framework/WinApp.h"
#include "install/InstallRun.h"
#include "install/Registry.h"
#include "install/RegistryEntries.h"
#include "res/resource.h"
#include "wizard/SetupDlg.h"

namespace {

const char kMainProgram[] = "\\TslyCap6.exe";

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void OpenWebPage(const char* address) { ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOW); }

// Installed version against this setup's; false when the user declines to go on.
bool CompareWithEarlierInstallation() {
  CSetupSettings& settings = SetupSettings;
  ReadFileVersion(settings.m_strInstallDir + kMainProgram);
  const CVersion installed = GetSettingsVersion(settings);
  ReadFileVersion(settings.m_strSourceDir + kMainProgram);
  const CVersion incoming = GetSettingsVersion(settings);

  const VersionQuestion question = DecideVersionQuestion(settings.m_bSilent != 0, installed, incoming);
  if (question == VersionQuestion::kNone) {
    settings.m_bUpgrade = 1;
    return true;
  }
  const UINT formatId = question == VersionQuestion::kOlderVersion ? IDS_OLDER_VERSION : IDS_SAME_VERSION;
  const CString text = FormatVersionQuestion(question, AfxLoadString(formatId), installed, incoming);
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The payload list and a versioned main program must be there.
bool IsSetupFolderComplete() {
  return SetupSettings.m_nVerMajor != 0 && PathExists(SetupSettings.m_strSourceDir + "\\TslUnInst.log");
}

[[noreturn]] void EndDamagedSetup() {
  CString text;
  text.Format(static_cast<const char*>(AfxLoadString(IDS_DAMAGED_SETUP)), kVendorWebSite);
  AfxMessageBox(text, MB_OK | MB_ICONHAND);
  OpenWebPage(kVendorWebSite);
  // Through the normal end, so that this process leaves the instance list.
  std::exit(kExitDamagedSetup);
}

// False when the user left the wizard without Finish.
bool RunWizard(InstallOutcome& outcome) {
  CSetupDlg wizard;
  AfxGetApp()->m_pMainWnd = &wizard;
  const INT_PTR result = wizard.DoModal();
  AfxGetApp()->m_pMainWnd = nullptr;
  outcome = wizard.GetInstallOutcome();
  return result == IDOK;
}

void OpenClosingPage() {
  const CString query = ReadHomePageQuery(SetupSettings.m_strInstallDir + "\\HomePage.url");
  OpenWebPage(GetClosingPageAddress(SetupSettings.m_bUpgrade != 0, query));
}

void StartApplication() {
  const CString program = SetupSettings.m_strInstallDir + kMainProgram;
  // Named outright and quoted: an install folder with blanks must not let
  // Windows try "C:\Program.exe" and the like first.
  CString commandLine = "\"" + program + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (CreateProcessA(program, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE, 0, nullptr,
                     SetupSettings.m_strInstallDir, &startup, &started)) {
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
  }
}

}  // namespace

int RunSetupFlow() {
  CSetupSettings& settings = SetupSettings;

  // Folders, the default one, and the command line's options.
  settings.m_strInstallDir = FindPreviousInstallFolder();
  settings.m_strSourceDir = GetModuleDir();
  if (settings.m_strInstallDir.IsEmpty()) {
    settings.m_strInstallDir = GetProgramFilesDir() + "\\Tessaly 6";
    settings.m_bFreshInstall = 1;
  }
  ReadSetupOptions(AfxArgc(), AfxArgv(), settings, PathExists);
  settings.m_strGroupName = "Tessaly 6";

  if (!settings.m_bFreshInstall) {
    if (!CompareWithEarlierInstallation()) return 1;
    settings.m_bAllUsers = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers") == "B" ? 1 : 0;
    RecoverEarlierGroup();
  } else {
    ReadFileVersion(settings.m_strSourceDir + kMainProgram);
  }

  if (!IsSetupFolderComplete()) EndDamagedSetup();

  InstallOutcome outcome;
  if (settings.m_bSilent) {
    if (settings.m_bFreshInstall) settings.m_bAllUsers = 1;
    // Half an installation for all users would be worse than none.
    if (!MayInstallForScope(settings.m_bAllUsers != 0)) {
      SetExitStatus(kExitNeedsAdministrator);
      return 0;
    }
    outcome = RunInstall();
  } else if (!RunWizard(outcome)) {
    return 1;
  }
  SetExitStatus(ExitStatusOf(outcome));

  SetCurrentDirectoryA(settings.m_strInstallDir);
  if (!settings.m_bSilent && (settings.m_bFreshInstall || settings.m_bUpgrade)) OpenClosingPage();
  if (settings.m_bRunAfter) StartApplication();
  return 0;
}
