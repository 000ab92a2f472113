#include "install/InstallRun.h"

#include <cstdlib>

#include "app/PathHelpers.h"
#include "app/SetupSettings.h"
#include "install/FilePlacement.h"
#include "install/InstallLog.h"
#include "install/PayloadTransfer.h"
#include "install/Shortcuts.h"
#include "install/WriteRegistryEntries.h"
#include "uninstall/LogRemoval.h"

namespace {

// What an earlier installation left that the new one replaces: its
// shortcuts and group folders, and the files the new version drops.
void CleanUpEarlierInstallation(const CString& installDir, const CString& payloadList) {
  RemoveLinksAndMadeDirs(installDir + "\\install.log");
  RemoveLinksAndMadeDirs(installDir + "\\TslUnInst.log");
  RemoveLoggedFiles(payloadList, installDir, kTagFileDel);
}

// Settings files that may lie beside the self-extracting archive.
void CopyArchiveSettingsFiles(const CString& installDir) {
  const char* archive = std::getenv("sfxname");
  if (archive == nullptr) return;
  const CString archiveDir = GetParentDir(archive);
  if (archiveDir.IsEmpty()) return;
  InstallFile("TslyCap6.ini", archiveDir, installDir, nullptr);
  InstallFile("TslyCap6.reg", archiveDir, installDir, nullptr);
}

}  // namespace

InstallOutcome RunInstall() {
  InstallOutcome outcome;
  const CString installDir = SetupSettings.m_strInstallDir;
  const CString payloadList = SetupSettings.m_strSourceDir + "\\TslUnInst.log";

  if (!SetupSettings.m_bFreshInstall) CleanUpEarlierInstallation(installDir, payloadList);
  TransferPayload(payloadList, &outcome);
  // The payload list becomes the install log, which the uninstaller needs.
  CopyMatchingFiles("TslUnInst.log", installDir, SetupSettings.m_strSourceDir, &outcome);
  AppendLogLine(installDir + "\\TslUnInst.log", "");
  CreateShortcutSet();
  WriteRegistryEntries();
  CopyArchiveSettingsFiles(installDir);
  return outcome;
}
