#include "install/PayloadTransfer.h"

#include <windows.h>

#include <memory>

#include "core/InsideFolder.h"
#include "core/InstallLog.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/SetupLog.h"
#include "core/Wow64.h"
#include "framework/Handles.h"
#include "install/FilePlacement.h"
#include "install/LibraryProbe.h"
#include "install/MovableSources.h"
#include "install/PayloadPlan.h"
#include "install/SourceListing.h"

namespace {

bool EndsWithSeparator(const CString& path) { return path.EndsWith('\\') || path.EndsWith('/'); }

bool IsDotEntry(const char* name) { return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0; }

bool HasWildcard(const CString& pattern) { return pattern.Find('*') >= 0 || pattern.Find('?') >= 0; }

// A name in the install folder, as the user knows it: the pattern's
// subfolder, if any, and the file's name.
CString NamedInFolder(const CString& subfolder, const char* name) {
  return subfolder.IsEmpty() ? CString(name) : JoinPath(subfolder, name);
}

// True when the folder is there at the end; otherwise the error is that of
// the first missing level that could not be made (a drive that cannot be
// written says so, not that the folder is missing).
bool CreateFolderWithParents(const CString& folder) {
  CString path = folder;
  NormalizePath(path);
  DWORD firstError = ERROR_SUCCESS;
  const auto makeLevel = [&firstError](const CString& level) {
    if (CreateDirectoryA(level, nullptr) || firstError != ERROR_SUCCESS) return;
    const DWORD error = GetLastError();
    if (GetFileAttributesA(level) == INVALID_FILE_ATTRIBUTES) firstError = error;
  };
  for (int pos = path.Find('\\', 1); pos > 0; pos = path.Find('\\', pos + 1)) makeLevel(path.Left(pos));
  makeLevel(folder);
  if (GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES) return true;
  if (firstError != ERROR_SUCCESS) SetLastError(firstError);
  return false;
}

// True when the search has a further entry that is not "." or "..".
bool HasMoreEntries(CFileSearch& search) {
  while (search.Next())
    if (!IsDotEntry(search.Entry().cFileName)) return true;
  return false;
}

unsigned long long FileSize(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Places one file and tells the log how it ended up; the error of a failed
// placement is that of the Windows call that failed. sourceSize, when given,
// is the source's size as the folder search found it.
Placement PlaceAndLog(const char* fileName, const CString& sourceDir, const CString& destDir,
                      const char* installedName, InstallOutcome* outcome, CMovableSources* movable,
                      const unsigned long long* sourceSize = nullptr) {
  const CString target = JoinPath(destDir, installedName != nullptr ? installedName : fileName);
  const CString source = JoinPath(sourceDir, fileName);
  const bool logging = IsSetupLogOpen();
  const bool existed = logging && PathExists(target);
  CFileMover* mover = movable != nullptr ? movable->MoverFor(source) : nullptr;
  // Read before a move takes the source away.
  const unsigned long long size = outcome == nullptr ? 0 : sourceSize != nullptr ? *sourceSize : FileSize(source);
  const Placement placement = PlaceFile(fileName, sourceDir, destDir, installedName, mover);
  const DWORD error = GetLastError();
  if (placement != Placement::kFailed && outcome != nullptr) outcome->m_nPlacedBytes += size;
  if (placement == Placement::kFailed)
    ReportFailure("place file", target, error);
  else if (logging)
    LogFormat("%s%s: %s",
              placement == Placement::kAfterRestart ? "Replaced at the next restart (in use)"
              : existed                             ? "Placed over an existing file"
                                                    : "Placed",
              mover != nullptr && !PathExists(source) ? " (moved from the package's folder)" : "",
              target.GetString());
  return placement;
}

void CarryOutCopy(const CSetupSettings& settings, const PayloadStep& step, InstallOutcome* outcome,
                  CInstallProgress* progress, CMovableSources* movable, CSourceListing* listing) {
  if (step.m_eSkip == PayloadSkip::kLeadsOutside ||
      !ResolvesInsideFolder(settings.m_strInstallDir, step.m_strInstalled)) {
    LogFormat("Skipped \"%s\": %s", step.m_strRecord.GetString(), DescribePayloadSkip(PayloadSkip::kLeadsOutside));
    if (outcome) outcome->Note(Placement::kFailed);
    return;
  }
  if (step.m_eAction == PayloadAction::kCopyRenamed) {
    if (progress) progress->OnFile(step.m_strInstalled);
    const Placement placement =
        PlaceAndLog(step.m_strSource, settings.m_strSourceDir, settings.m_strInstallDir, step.m_strInstalled, outcome,
                    movable);
    if (outcome) outcome->Note(placement);
    return;
  }
  CopyMatchingFiles(step.m_strArgument, settings.m_strInstallDir, settings.m_strSourceDir, outcome, progress, movable,
                    listing);
}

void CarryOut(const CSetupSettings& settings, const PayloadStep& step, InstallOutcome* outcome,
              CInstallProgress* progress, CMovableSources* movable, CSourceListing* listing) {
  if (step.m_eAction == PayloadAction::kNone || step.m_eSkip == PayloadSkip::kNot64BitWindows) {
    if (step.m_eSkip != PayloadSkip::kNotARecord)
      LogFormat("Skipped \"%s\": %s", step.m_strRecord.GetString(), DescribePayloadSkip(step.m_eSkip));
    return;
  }
  // The library test comes first, whatever the names: only the machine knows.
  if (step.m_bIfLibraryAbsent && IsLibraryOnMachine(settings.m_strSourceDir, step.m_strSource)) {
    LogFormat("Skipped \"%s\": Windows finds the library elsewhere", step.m_strRecord.GetString());
    return;
  }
  if (step.m_eAction == PayloadAction::kMakeDir) {
    if (step.m_eSkip == PayloadSkip::kNone && ResolvesInsideFolder(settings.m_strInstallDir, step.m_strInstalled)) {
      const CString folder = JoinPath(settings.m_strInstallDir, step.m_strInstalled);
      if (CreateDirectoryA(folder, nullptr))
        LogFormat("Folder made: %s", folder.GetString());
      else if (GetLastError() == ERROR_ALREADY_EXISTS)
        LogFormat("Folder already there: %s", folder.GetString());
      else
        ReportFailure("make folder", folder, GetLastError());
    } else {
      LogFormat("Skipped \"%s\": %s", step.m_strRecord.GetString(), DescribePayloadSkip(PayloadSkip::kLeadsOutside));
    }
    return;
  }
  CarryOutCopy(settings, step, outcome, progress, movable, listing);
}

}  // namespace

void CopyMatchingFiles(const char* pattern, const char* destDir, const char* sourceDir, InstallOutcome* outcome,
                       CInstallProgress* progress, CMovableSources* movable, CSourceListing* listing) {
  const CString source(sourceDir), dest(destDir), filePattern(pattern);
  const CString searchPath = source + (EndsWithSeparator(source) ? "" : "\\") + filePattern;
  CFileSearch search(searchPath, listing);
  const WIN32_FIND_DATAA& entry = search.Entry();
  if (!search.IsFound()) {
    // A file named outright that is not there was asked for all the same.
    if (!HasWildcard(filePattern))
      ReportFailure("place file (not in the setup folder)", searchPath, GetLastError());
    else
      LogFormat("No file matches %s", searchPath.GetString());
    if (outcome && !HasWildcard(filePattern)) outcome->Note(Placement::kFailed);
    return;
  }

  if (GetFileAttributesA(dest) == INVALID_FILE_ATTRIBUTES) {
    if (CreateFolderWithParents(dest))
      LogFormat("Folder made: %s", dest.GetString());
    else
      ReportFailure("make folder", dest, GetLastError());
  }

  CString fromDir = source, toDir = dest, subfolder;
  const int patternFolderEnd = filePattern.ReverseFind('\\');
  if (patternFolderEnd >= 0) {
    subfolder = filePattern.Left(patternFolderEnd);
    fromDir = searchPath.Left(searchPath.ReverseFind('\\'));
    toDir = JoinPath(dest, subfolder);
  }

  do {
    if (IsDotEntry(entry.cFileName)) continue;
    // A folder is not a file to place: it ends the record, and a folder of
    // that name in the destination stays as it is.
    const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (progress && !isFolder) progress->OnFile(NamedInFolder(subfolder, entry.cFileName));
    if (isFolder)
      LogFormat("Not placed: %s\\%s is a folder, not a file; the record ends here", fromDir.GetString(),
                entry.cFileName);
    const unsigned long long size = (static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    const Placement placement =
        isFolder ? Placement::kFailed : PlaceAndLog(entry.cFileName, fromDir, toDir, nullptr, outcome, movable, &size);
    if (placement == Placement::kPlaced) continue;
    if (outcome) {
      if (!isFolder) outcome->Note(placement);
      if (HasMoreEntries(search)) outcome->Note(Placement::kFailed);
    }
    return;
  } while (search.Next());
}

void TransferPayload(const CSetupSettings& settings, const char* listPath, InstallOutcome* outcome,
                     CInstallProgress* progress) {
  const bool on64BitWindows = IsWow64();
  CLogReader list(listPath);
  if (!list.IsOpen()) return;
  const std::vector<PayloadStep> plan = PlanPayload(list, on64BitWindows);
  CSourceListing listing;
  std::unique_ptr<CMovableSources> movable;
  if (settings.m_bOwnPackageFolder) {
    LogLine("Setup runs from the package's own folder: payload files are moved into place where they can be");
    movable = std::make_unique<CMovableSources>(plan, settings.m_strSourceDir, listPath, &listing);
  }
  const int nTotal = static_cast<int>(plan.size());
  int nDone = 0;
  for (const PayloadStep& step : plan) {
    CarryOut(settings, step, outcome, progress, movable.get(), &listing);
    if (progress) progress->OnStepDone(++nDone, nTotal);
  }
}
