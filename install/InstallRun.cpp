#include "install/InstallRun.h"

#include <cstdlib>

#include "core/InstallLog.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "install/FilePlacement.h"
#include "install/PayloadTransfer.h"
#include "install/Shortcuts.h"
#include "install/WriteRegistryEntries.h"
#include "uninstall/LogRemoval.h"

namespace {

// What an earlier installation left that the new one replaces: its
// shortcuts and group folders, and the files the new version drops.
void CleanUpEarlierInstallation(const CString& installDir, const CString& payloadList) {
  RemoveLinksAndMadeDirs(installDir + "\\" + kEarlierInstallLogName);
  RemoveLinksAndMadeDirs(installDir + "\\" + kInstallLogName);
  RemoveLoggedFiles(payloadList, installDir, kTagFileDel);
}

// Settings files that may lie beside the self-extracting archive.
void CopyArchiveSettingsFiles(const CString& installDir) {
  const char* archive = std::getenv("sfxname");
  if (archive == nullptr) return;
  const CString archiveDir = GetParentDir(archive);
  if (archiveDir.IsEmpty()) return;
  InstallFile(kSettingsFileName, archiveDir, installDir, nullptr);
  InstallFile(kSettingsScriptName, archiveDir, installDir, nullptr);
}

}  // namespace

InstallOutcome RunInstall(CSetupSettings& settings, CInstallProgress* progress) {
  InstallOutcome outcome;
  const CString installDir = settings.m_strInstallDir;
  const CString payloadList = settings.m_strSourceDir + "\\" + kInstallLogName;

  if (!settings.m_bFreshInstall) CleanUpEarlierInstallation(installDir, payloadList);
  // The payload list becomes the install log before the first payload file
  // is placed: however far the copies get (a disk that fills, a process
  // that is ended), the uninstaller finds what to remove.
  CopyMatchingFiles(kInstallLogName, installDir, settings.m_strSourceDir, &outcome);
  TransferPayload(settings, payloadList, &outcome, progress);
  AppendLogLine(installDir + "\\" + kInstallLogName, "");
  CreateShortcutSet(settings);
  WriteRegistryEntries(settings);
  CopyArchiveSettingsFiles(installDir);
  return outcome;
}
