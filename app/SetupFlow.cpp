#include "app/SetupFlow.h"

#include <windows.h>

#include "app/ClosingPage.h"
#include "app/PreviousInstall.h"
#include "app/SetupOptions.h"
#include "app/VersionQuestion.h"
#include "core/Elevation.h"
#include "core/FileVersion.h"
#include "core/OwnPath.h"
#include "core/ProductNames.h"
#include "core/Registry.h"
#include "core/SetupSettings.h"
#include "core/SystemPaths.h"
#include "core/Vendor.h"
#include "core/Version.h"
#include "framework/Handles.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"
#include "framework/WinApp.h"
#include "install/InstallRun.h"
#include "install/SpaceCheck.h"
#include "res/resource.h"
#include "wizard/SetupDlg.h"

namespace {

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString MainProgramIn(const CString& folder) { return folder + "\\" + kMainProgramName; }

void OpenWebPage(const char* address) { ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOW); }

// Installed version against this setup's; false when the user declines to go on.
bool CompareWithEarlierInstallation(CSetupSettings& settings) {
  const CVersion installed = ReadFileVersion(MainProgramIn(settings.m_strInstallDir));
  const CVersion incoming = ReadFileVersion(MainProgramIn(settings.m_strSourceDir));
  SetSettingsVersion(settings, incoming);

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
bool IsSetupFolderComplete(const CSetupSettings& settings) {
  return settings.m_nVerMajor != 0 && PathExists(settings.m_strSourceDir + "\\" + kInstallLogName);
}

ExitStatus EndDamagedSetup() {
  CString text;
  text.Format(static_cast<const char*>(AfxLoadString(IDS_DAMAGED_SETUP)), kVendorWebSite);
  AfxMessageBox(text, MB_OK | MB_ICONHAND);
  OpenWebPage(kVendorWebSite);
  return kExitDamagedSetup;
}

// Windows gives an ANSI program "?" for each character of its path that the
// system code page lacks, and "?" is in no file name: every path under that
// folder would name nothing.
bool IsOwnPathUnspellable() {
  CString path;
  return GetOwnProgramPath(path) && path.Find('?') >= 0;
}

ExitStatus EndUnspellableFolder(const CSetupSettings& settings) {
  if (!settings.m_bSilent) AfxMessageBox(IDS_FOLDER_NOT_SPELLABLE, MB_OK | MB_ICONHAND);
  return kExitFolderNotSpellable;
}

// False when the user left the wizard without Finish.
bool RunWizard(InstallOutcome& outcome) {
  CSetupDlg wizard(RunInstall, MeasureInstallSpace);
  AfxGetApp()->m_pMainWnd = &wizard;
  const INT_PTR result = wizard.DoModal();
  AfxGetApp()->m_pMainWnd = nullptr;
  outcome = wizard.GetInstallOutcome();
  return result == IDOK;
}

void OpenClosingPage(const CSetupSettings& settings) {
  const CString query = ReadHomePageQuery(settings.m_strInstallDir + "\\" + kHomePageName);
  OpenWebPage(GetClosingPageAddress(settings.m_bUpgrade != 0, query));
}

void StartApplication(const CSetupSettings& settings) {
  const CString program = MainProgramIn(settings.m_strInstallDir);
  // Named outright and quoted: an install folder with blanks must not let
  // Windows try "C:\Program.exe" and the like first.
  CString commandLine = "\"" + program + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (CreateProcessA(program, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE, 0, nullptr,
                     settings.m_strInstallDir, &startup, &started)) {
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
  }
}

}  // namespace

ExitStatus RunSetupFlow(CSetupSettings& settings) {
  // Not the damaged-setup message: the files are there, setup cannot name them.
  if (IsOwnPathUnspellable()) return EndUnspellableFolder(settings);

  // Folders, the default one, and the command line's options.
  settings.m_strInstallDir = FindPreviousInstallFolder();
  settings.m_strSourceDir = GetModuleDir();
  if (settings.m_strInstallDir.IsEmpty()) {
    settings.m_strInstallDir = GetProgramFilesDir() + "\\" + kProductFolderName;
    settings.m_bFreshInstall = 1;
  }
  ReadSetupOptions(AfxArgc(), AfxArgv(), settings, PathExists);
  settings.m_strGroupName = kProductFolderName;

  if (!settings.m_bFreshInstall) {
    if (!CompareWithEarlierInstallation(settings)) return kExitUserStopped;
    settings.m_bAllUsers = ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, kAllUsersValue) == "B" ? 1 : 0;
    RecoverEarlierGroup(settings);
  } else {
    SetSettingsVersion(settings, ReadFileVersion(MainProgramIn(settings.m_strSourceDir)));
  }

  if (!IsSetupFolderComplete(settings)) return EndDamagedSetup();

  InstallOutcome outcome;
  if (settings.m_bSilent) {
    if (settings.m_bFreshInstall) settings.m_bAllUsers = 1;
    // Half an installation for all users would be worse than none.
    if (!MayInstallForScope(settings.m_bAllUsers != 0)) return kExitNeedsAdministrator;
    // A disk that fills halfway leaves half an installation: refused before anything changes.
    if (!MeasureInstallSpace(settings).Fits()) return kExitDiskFull;
    outcome = RunInstall(settings);
  } else if (!RunWizard(outcome)) {
    return kExitUserStopped;
  }

  SetCurrentDirectoryA(settings.m_strInstallDir);
  if (!settings.m_bSilent && (settings.m_bFreshInstall || settings.m_bUpgrade)) OpenClosingPage(settings);
  if (settings.m_bRunAfter) StartApplication(settings);
  return ExitStatusOf(outcome);
}
