#include "app/SetupFlow.h"

#include <windows.h>

#include "app/ClosingPage.h"
#include "app/ElevatedStart.h"
#include "app/PreviousInstall.h"
#include "app/SetupOptions.h"
#include "app/VersionQuestion.h"
#include "core/Elevation.h"
#include "core/FileVersion.h"
#include "core/FolderWriteProbe.h"
#include "core/KeptAside.h"
#include "core/LoggedBox.h"
#include "core/OwnPath.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Registration.h"
#include "core/Registry.h"
#include "core/SetupLog.h"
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

CString MainProgramIn(const CString& folder) { return JoinPath(folder, kMainProgramName); }

void OpenWebPage(const char* address) {
  const HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOW);
  // Above 32 is success; below, the value is the error.
  const INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code <= 32) ReportFailure("open the web page", address, static_cast<unsigned long>(code));
}

// Installed version against this setup's; false when the user declines to go on.
bool CompareWithEarlierInstallation(CSetupSettings& settings) {
  const CVersion installed = ReadFileVersion(MainProgramIn(settings.m_strInstallDir));
  const CVersion incoming = ReadFileVersion(MainProgramIn(settings.m_strSourceDir));
  SetSettingsVersion(settings, incoming);

  LogFormat("Installed version %s, this setup's version %s", FormatVersion(installed).GetString(),
            FormatVersion(incoming).GetString());

  const VersionQuestion question = DecideVersionQuestion(settings.m_bSilent != 0, installed, incoming);
  if (question == VersionQuestion::kNone) {
    settings.m_bUpgrade = 1;
    LogLine(settings.m_bSilent ? "Upgrade (a silent run asks no version question)" : "Upgrade of an older version");
    return true;
  }
  const UINT formatId = question == VersionQuestion::kOlderVersion ? IDS_OLDER_VERSION : IDS_SAME_VERSION;
  const CString text = FormatVersionQuestion(question, AfxLoadString(formatId), installed, incoming);
  const bool goOn = ShowLoggedBox(text, nullptr, MB_YESNO | MB_ICONQUESTION, false, IDNO) == IDYES;
  LogLine(goOn ? "Installing again over the same or a newer version" : "Setup stops: the user declined");
  return goOn;
}

// The payload list and a versioned main program must be there.
bool IsSetupFolderComplete(const CSetupSettings& settings) {
  return settings.m_nVerMajor != 0 && PathExists(JoinPath(settings.m_strSourceDir, kInstallLogName));
}

// A quiet run shows nothing, the web site no more than the message.
ExitStatus EndDamagedSetup(const CSetupSettings& settings) {
  LogFormat("The setup folder is damaged: %s or a versioned %s is missing", kInstallLogName, kMainProgramName);
  CString text;
  text.Format(static_cast<const char*>(AfxLoadString(IDS_DAMAGED_SETUP)), kVendorWebSite);
  ShowLoggedBox(text, nullptr, MB_OK | MB_ICONHAND, settings.m_bQuiet != 0, IDOK);
  if (settings.m_bQuiet)
    LogFormat("Web page not opened (quiet run): %s", kVendorWebSite);
  else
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
  CString path;
  GetOwnProgramPath(path);
  LogFormat("Setup's own path, as Windows gives it, holds \"?\" for characters the system code page lacks: %s",
            path.GetString());
  if (settings.m_bSilent)
    LogBoxNotShown(AfxLoadString(IDS_FOLDER_NOT_SPELLABLE));
  else
    ShowLoggedBox(IDS_FOLDER_NOT_SPELLABLE, MB_OK | MB_ICONHAND);
  return kExitFolderNotSpellable;
}

// A folder that cannot be written would take the installation halfway, at
// best: the run is refused before its first change.
bool CanWriteInstallFolder(const CSetupSettings& settings) {
  const FolderWriteProbe probe = ProbeFolderWrite(settings.m_strInstallDir);
  if (probe.CanWrite()) return true;
  ReportFailure("write a probe file in", probe.m_strFolder, probe.m_nError);
  return false;
}

// False when the user left the wizard without Finish.
bool RunWizard(CSetupSettings& settings, InstallOutcome& outcome) {
  CSetupDlg wizard(settings, RunInstall, MeasureInstallSpace, StartElevatedSetup);
  AfxGetApp()->m_pMainWnd = &wizard;
  const INT_PTR result = wizard.DoModal();
  AfxGetApp()->m_pMainWnd = nullptr;
  outcome = wizard.GetInstallOutcome();
  return result == IDOK;
}

void OpenClosingPage(const CSetupSettings& settings) {
  const CString query = ReadHomePageQuery(JoinPath(settings.m_strInstallDir, kHomePageName));
  const CString address = GetClosingPageAddress(settings.m_bUpgrade != 0, query);
  LogFormat("Web page opened: %s", address.GetString());
  OpenWebPage(address);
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
    LogFormat("Application started: %s", program.GetString());
  } else {
    ReportFailure("start the application", program, GetLastError());
  }
}

// A process without administrator rights installs for its user alone, into
// that user's own programs folder, which it may write; so does "-currentuser".
// Everything else goes below Program Files, as ever.
CString ChooseDefaultInstallDir(const CSetupSettings& settings) {
  const bool forUserAlone = !settings.m_bAllUsers && (settings.m_bCurrentUser || !IsProcessElevated());
  const CString userPrograms = forUserAlone ? GetUserProgramsDir() : CString();
  if (forUserAlone && userPrograms.IsEmpty()) LogLine("The user's programs folder is unknown: Program Files is proposed");
  return JoinPath(userPrograms.IsEmpty() ? GetProgramFilesDir() : userPrograms, kProductFolderName);
}

}  // namespace

ExitStatus RunSetupFlow(CSetupSettings& settings, RunningCopiesStep endRunningCopies) {
  // Not the damaged-setup message: the files are there, setup cannot name them.
  if (IsOwnPathUnspellable()) return EndUnspellableFolder(settings);

  // Folders, the command line's options, and the default folder.
  const PreviousInstall previous = FindPreviousInstall();
  settings.m_strInstallDir = previous.m_strFolder;
  settings.m_strSourceDir = GetModuleDir();
  if (settings.m_strInstallDir.IsEmpty()) {
    LogLine("No earlier installation found: a first installation");
    settings.m_bFreshInstall = 1;
  } else {
    LogFormat("Earlier installation found in %s (registered under %s)", settings.m_strInstallDir.GetString(),
              NameRegistryRoot(previous.m_hRoot));
  }
  ReadSetupOptions(AfxArgc(), AfxArgv(), settings, PathExists);
  // Chosen on the folder page of the setup that asked for this start, as a Browse there.
  if (!settings.m_strChosenDir.IsEmpty()) settings.m_strInstallDir = settings.m_strChosenDir;
  // Only where "-instdir" named none.
  if (settings.m_strInstallDir.IsEmpty()) settings.m_strInstallDir = ChooseDefaultInstallDir(settings);
  settings.m_strGroupName = kProductFolderName;
  LogFormat("Install folder: %s", settings.m_strInstallDir.GetString());

  if (!settings.m_bFreshInstall) {
    // A journal that a run ended mid-upgrade left is finished first, so that
    // the version and the group read here are those of one whole version.
    // Where a file is held it stays for the install run to try again.
    if (!RecoverKeptAside(settings.m_strInstallDir)) LogLine("The earlier run's journal waits for the install run");
    if (!CompareWithEarlierInstallation(settings)) return kExitUserStopped;
    settings.m_bAllUsers = WasPreviousInstallForAllUsers(previous) ? 1 : 0;
    // The person chose all users before this start was asked for.
    if (settings.m_bElevatedStart) settings.m_bAllUsers = 1;
    RecoverEarlierGroup(settings);
    LogFormat("The earlier installation was for %s; program group \"%s\"",
              settings.m_bAllUsers ? "all users" : "the current user", settings.m_strGroupName.GetString());
  } else {
    SetSettingsVersion(settings, ReadFileVersion(MainProgramIn(settings.m_strSourceDir)));
    LogFormat("This setup's version %s", FormatVersion(GetSettingsVersion(settings)).GetString());
  }

  // A silent run refuses first what needs no change (below); its package is
  // looked at once the running copies are ended, where it always was.
  const bool bSetupFolderComplete = IsSetupFolderComplete(settings);
  if (!settings.m_bSilent && !bSetupFolderComplete) return EndDamagedSetup(settings);

  InstallOutcome outcome;
  if (settings.m_bSilent) {
    if (settings.m_bFreshInstall) settings.m_bAllUsers = settings.m_bCurrentUser ? 0 : 1;
    LogFormat("Silent %s for %s", settings.m_bFreshInstall ? "first installation" : "upgrade",
              settings.m_bAllUsers ? "all users" : "the current user");
    // Half an installation for all users would be worse than none.
    if (!MayInstallForScope(settings.m_bAllUsers != 0)) {
      LogLine("An installation for all users needs administrator rights: nothing is installed");
      return kExitNeedsAdministrator;
    }
    if (!CanWriteInstallFolder(settings)) {
      LogLine("The install folder cannot be written: nothing is installed");
      return kExitFolderNotWritable;
    }
    // A disk that fills halfway leaves half an installation: refused before anything changes.
    if (!MeasureInstallSpace(settings).Fits()) {
      LogLine("The installation does not fit on the install folder's drive: nothing is installed");
      return kExitDiskFull;
    }
    // Ending a copy may lose a user's unsaved work: only once nothing
    // stands in the installation's way.
    if (endRunningCopies != nullptr) {
      const ExitStatus status = endRunningCopies(settings);
      if (status != kExitCompleted) return status;
    }
    if (!bSetupFolderComplete) return EndDamagedSetup(settings);
    outcome = RunInstall(settings);
  } else if (!RunWizard(settings, outcome)) {
    if (settings.m_bHandedOver) {
      LogLine("The installation for all users goes on in the elevated setup: nothing is installed here");
      return WaitForElevatedSetup();
    }
    LogLine("The wizard was left without Finish");
    return kExitUserStopped;
  }

  SetCurrentDirectoryA(settings.m_strInstallDir);
  if (!settings.m_bSilent && (settings.m_bFreshInstall || settings.m_bUpgrade)) OpenClosingPage(settings);
  if (settings.m_bRunAfter) StartApplication(settings);
  return ExitStatusOf(outcome);
}
