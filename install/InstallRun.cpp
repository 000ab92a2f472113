#include "install/InstallRun.h"

#include <cstdlib>

#include "core/InstallLog.h"
#include "core/KeptAside.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/SetupLog.h"
#include "install/FilePlacement.h"
#include "install/InstallFolderRights.h"
#include "install/PayloadTransfer.h"
#include "install/Shortcuts.h"
#include "install/WriteRegistryEntries.h"
#include "uninstall/DeleteMatchingFiles.h"
#include "uninstall/LogRemoval.h"

namespace {

// What an earlier installation left that the new one replaces: its
// shortcuts and group folders (named by earlierLog, its own log wherever it
// waits now), and the files the new version drops.
void RemoveEarlierLinks(const CString& installDir, const CString& earlierLog) {
  LogLine("Removing what the earlier installation's logs name");
  RemoveLinksAndMadeDirs(JoinPath(installDir, kEarlierInstallLogName));
  RemoveLinksAndMadeDirs(earlierLog);
}

// An upgrade keeps the earlier files aside while it places the new ones;
// nothing is kept where the journal cannot be started, or where a journal
// that an earlier run left could not be finished (it stays for the next).
bool StartKeeping(CKeptAside& keeper, const CString& installDir) {
  if (!RecoverKeptAside(installDir)) {
    LogLine("The earlier run's journal could not be finished: this run keeps nothing aside");
    return false;
  }
  if (keeper.Begin(installDir)) {
    LogFormat("Earlier files are kept aside until the upgrade is whole: %s",
              JoinPath(installDir, kKeptJournalName).GetString());
    return true;
  }
  ReportFailure("start the journal", JoinPath(installDir, kKeptJournalName), GetLastError());
  return false;
}

// Clears the placement's keeper on every way out.
class CActiveKeeper {
 public:
  explicit CActiveKeeper(CKeptAside* keeper) { SetActiveKeeper(keeper); }
  ~CActiveKeeper() { SetActiveKeeper(nullptr); }
  CActiveKeeper(const CActiveKeeper&) = delete;
  CActiveKeeper& operator=(const CActiveKeeper&) = delete;
};

// An empty line ends the payload list's records; the journal that an
// upgrade keeps beside the log is named next, so that the uninstaller removes
// it by the log too. Written as soon as the log is in place, before any
// payload file: a later run that is ended leaves either this log or, before
// its commit, a journal that the next run finishes first.
void AppendRunRecords(const CString& installLog) {
  const CString journalRecord = CString(kTagFileOverwrite) + kKeptJournalName;
  for (const char* line : {"", journalRecord.GetString()})
    if (!AppendLogLine(installLog, line)) {
      ReportFailure("append to the install log", installLog, GetLastError());
      return;
    }
}

// Settings files that may lie beside the self-extracting archive.
void CopyArchiveSettingsFiles(const CString& installDir) {
  const char* archive = std::getenv("sfxname");
  if (archive == nullptr) return;
  const CString archiveDir = GetParentDir(archive);
  if (archiveDir.IsEmpty()) return;
  for (const char* name : {kSettingsFileName, kSettingsScriptName}) {
    if (!PathExists(JoinPath(archiveDir, name))) {
      LogFormat("No %s beside the package", name);
      continue;
    }
    if (InstallFile(name, archiveDir, installDir, nullptr))
      LogFormat("Placed from beside the package: %s\\%s", installDir.GetString(), name);
    else
      ReportFailure("place file from beside the package", JoinPath(installDir, name), GetLastError());
  }
}

// A first installation that could not place every file leaves nothing that a
// tool would take for an installation: what it placed and made goes by the
// uninstaller's rules for logged files, then the install log and the folder.
// Its shortcuts and registry entries are never made.
void TakeBackFirstInstallation(const CString& installDir, const CString& payloadList) {
  LogFormat("Not every file could be placed: the first installation into %s is taken back", installDir.GetString());
  // The install log names what was placed; where it could not be placed
  // itself, the list it is a copy of names the same.
  const CString installLog = JoinPath(installDir, kInstallLogName);
  RemoveLoggedFiles(PathExists(installLog) ? installLog : payloadList, installDir, nullptr);
  DeleteMatchingFiles(installDir, kInstallLogName);
  if (RemoveDirectoryA(installDir))
    LogFormat("Folder removed: %s", installDir.GetString());
  else if (GetLastError() == ERROR_DIR_NOT_EMPTY)
    LogFormat("Folder kept, not empty: %s", installDir.GetString());
  LogLine("Taken back: nothing of this installation is registered");
}

}  // namespace

InstallOutcome RunInstall(CSetupSettings& settings, CInstallProgress* progress) {
  InstallOutcome outcome;
  const CString installDir = settings.m_strInstallDir;
  const CString payloadList = JoinPath(settings.m_strSourceDir, kInstallLogName);

  LogFormat("Installing: %s into %s for %s, program group \"%s\"",
            settings.m_bFreshInstall ? "first installation" : "over an earlier installation", installDir.GetString(),
            settings.m_bAllUsers ? "all users" : "the current user", settings.m_strGroupName.GetString());
  const CString installLog = JoinPath(installDir, kInstallLogName);
  CKeptAside keeper;
  const bool bKeeping = !settings.m_bFreshInstall && StartKeeping(keeper, installDir);
  // Without a journal the earlier shortcuts go first, as they always did;
  // with one, only once the new files are all in place, so that a run that
  // fails leaves them. The files the new version drops go before the copies,
  // which may bring a file of the same name: kept aside with the rest.
  if (!settings.m_bFreshInstall && !bKeeping) RemoveEarlierLinks(installDir, installLog);
  if (!settings.m_bFreshInstall) RemoveLoggedFiles(payloadList, installDir, kTagFileDel, bKeeping ? &keeper : nullptr);
  SecureInstallFolder(settings);
  {
    const CActiveKeeper active(bKeeping ? &keeper : nullptr);
    // The payload list becomes the install log before the first payload file
    // is placed: however far the copies get (a disk that fills, a process
    // that is ended), the uninstaller finds what to remove.
    CopyMatchingFiles(kInstallLogName, installDir, settings.m_strSourceDir, &outcome);
    AppendRunRecords(installLog);
    TransferPayload(settings, payloadList, &outcome, progress);
  }
  if (settings.m_bFreshInstall && !outcome.m_bAllPlaced) {
    TakeBackFirstInstallation(installDir, payloadList);
    return outcome;
  }
  if (bKeeping && !outcome.m_bAllPlaced) {
    // The earlier version stays whole: its files come back, and its log,
    // shortcuts and registry entries were never touched.
    keeper.RollBack();
    LogLine("Taken back: the earlier version is installed as it was");
    return outcome;
  }
  if (bKeeping) {
    // From here on a run that is ended goes forward: the next one finishes
    // the new version rather than bring back the old.
    LogLine("The upgrade is whole: what was kept aside goes");
    keeper.Commit();
    const CString earlierLog = keeper.KeptPathOf(installLog);
    RemoveEarlierLinks(installDir, earlierLog.IsEmpty() ? installLog : earlierLog);
    keeper.ClearKept();
  }
  CreateShortcutSet(settings);
  WriteRegistryEntries(settings, outcome.m_nPlacedBytes);
  CopyArchiveSettingsFiles(installDir);
  return outcome;
}
