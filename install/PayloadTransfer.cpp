#include "install/PayloadTransfer.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/InsideFolder.h"
#include "core/KeptAside.h"
#include "core/InstallLog.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/SetupLog.h"
#include "core/Wow64.h"
#include "framework/Handles.h"
#include "install/ConcurrentNames.h"
#include "install/FilePlacement.h"
#include "install/LibraryProbe.h"
#include "install/MovableSources.h"
#include "install/PayloadPlan.h"
#include "install/PlacementPool.h"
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

// What the run log says of a file that is in place now or waits for the
// restart, as PlaceAndLog found it.
void LogPlaced(Placement placement, bool existed, bool moved, const CString& target) {
  LogFormat("%s%s: %s",
            placement == Placement::kAfterRestart ? "Replaced at the next restart (in use)"
            : existed                             ? "Placed over an existing file"
                                                  : "Placed",
            moved ? " (moved from the package's folder)" : "", target.GetString());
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
    LogPlaced(placement, existed, mover != nullptr && !PathExists(source), target);
  return placement;
}

// One entry of a record's folder search.
struct FoundEntry {
  CString m_strName;
  unsigned long long m_nSize;
  bool m_bFolder;
  int m_nJob;  // its job in the pool, -1 where it is placed one at a time
};

// The search's entries in its order, up to and with the first folder, which
// ends the record; *pbMoreAfter tells whether entries follow that folder.
std::vector<FoundEntry> ReadRecordEntries(CFileSearch& search, bool* pbMoreAfter) {
  std::vector<FoundEntry> entries;
  *pbMoreAfter = false;
  do {
    const WIN32_FIND_DATAA& entry = search.Entry();
    if (IsDotEntry(entry.cFileName)) continue;
    const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back({entry.cFileName,
                       (static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow, isFolder,
                       -1});
    if (isFolder) {
      *pbMoreAfter = HasMoreEntries(search);
      break;
    }
  } while (search.Next());
  return entries;
}

// Several files are placed at once only where each placement is alone with
// its names: new copies, not moves out of the package's folder, not an
// upgrade that keeps the earlier files aside, and not a renaming copy inside
// one folder.
bool MayPlaceAtOnce(const CString& fromDir, const CString& toDir, const CMovableSources* movable) {
  return PlacementThreadCount() > 1 && movable == nullptr && GetActiveKeeper() == nullptr &&
         JoinPath(fromDir, "").CompareNoCase(JoinPath(toDir, "")) != 0;
}

// The files of the record that the pool places, one job each, in order;
// each entry learns its job.
std::vector<PlacementJob> PlanJobs(std::vector<FoundEntry>& entries, const CString& fromDir, const CString& toDir) {
  std::vector<CString> names;
  for (const FoundEntry& entry : entries) names.push_back(entry.m_bFolder ? CString() : entry.m_strName);
  const std::vector<char> together = MarkNamesPlaceableTogether(names);
  std::vector<PlacementJob> jobs;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!together[i]) continue;
    entries[i].m_nJob = static_cast<int>(jobs.size());
    jobs.push_back({JoinPath(fromDir, entries[i].m_strName), JoinPath(toDir, entries[i].m_strName)});
  }
  // One file alone gains nothing from a thread.
  if (jobs.size() < 2) {
    jobs.clear();
    for (FoundEntry& entry : entries) entry.m_nJob = -1;
  }
  return jobs;
}

// A file the pool placed, told to the log as PlaceAndLog tells it; a target
// that was there after all is placed here, one at a time, by every rule.
Placement TakePooledResult(CPlacementPool& pool, size_t job, const FoundEntry& entry, const CString& fromDir,
                           const CString& toDir, InstallOutcome* outcome) {
  DWORD error = ERROR_SUCCESS;
  const NewFilePlacement result = pool.Wait(job, &error);
  if (result == NewFilePlacement::kTargetExists)
    return PlaceAndLog(entry.m_strName, fromDir, toDir, nullptr, outcome, nullptr, &entry.m_nSize);
  const CString target = JoinPath(toDir, entry.m_strName);
  if (result == NewFilePlacement::kFailed) {
    ReportFailure("place file", target, error);
    return Placement::kFailed;
  }
  if (outcome != nullptr) outcome->m_nPlacedBytes += entry.m_nSize;
  if (IsSetupLogOpen()) LogPlaced(Placement::kPlaced, false, false, target);
  return Placement::kPlaced;
}

// The record's files in the search's order, the first one that is not
// placed ending the record, whether files are placed one at a time or
// several at once: what the log, the progress and the outcome learn, and
// which files are there at the end, are the same either way.
void PlaceRecordEntries(std::vector<FoundEntry>& entries, bool bMoreAfter, const CString& fromDir,
                        const CString& toDir, const CString& subfolder, InstallOutcome* outcome,
                        CInstallProgress* progress, CMovableSources* movable, CPlacementPool* threads) {
  std::vector<PlacementJob> jobs;
  if (threads != nullptr && MayPlaceAtOnce(fromDir, toDir, movable)) jobs = PlanJobs(entries, fromDir, toDir);
  // Without a pool, or without jobs, no thread is started.
  CPlacementPool idle;
  CPlacementPool& pool = threads != nullptr ? *threads : idle;
  pool.Begin(std::move(jobs));
  // Every file of the record is done, or taken back, before the next
  // record's files begin.
  struct BatchEnd {
    CPlacementPool& m_pool;
    ~BatchEnd() { m_pool.End(); }
  } const batchEnd{pool};

  for (size_t i = 0; i < entries.size(); ++i) {
    const FoundEntry& entry = entries[i];
    // A folder is not a file to place: it ends the record, and a folder of
    // that name in the destination stays as it is.
    if (entry.m_bFolder) {
      LogFormat("Not placed: %s\\%s is a folder, not a file; the record ends here", fromDir.GetString(),
                entry.m_strName.GetString());
      if (outcome && bMoreAfter) outcome->Note(Placement::kFailed);
      return;
    }
    if (progress) progress->OnFile(NamedInFolder(subfolder, entry.m_strName));
    const Placement placement =
        entry.m_nJob >= 0 ? TakePooledResult(pool, static_cast<size_t>(entry.m_nJob), entry, fromDir, toDir, outcome)
                      : PlaceAndLog(entry.m_strName, fromDir, toDir, nullptr, outcome, movable, &entry.m_nSize);
    if (placement == Placement::kPlaced) continue;
    // Files after this one were never to be placed: what the pool placed of
    // them ahead of time goes again.
    pool.End();
    for (size_t later = i + 1; later < entries.size(); ++later)
      if (entries[later].m_nJob >= 0) pool.TakeBack(static_cast<size_t>(entries[later].m_nJob));
    if (outcome) {
      outcome->Note(placement);
      if (i + 1 < entries.size() || bMoreAfter) outcome->Note(Placement::kFailed);
    }
    return;
  }
}

void CarryOutCopy(const CSetupSettings& settings, const PayloadStep& step, InstallOutcome* outcome,
                  CInstallProgress* progress, CMovableSources* movable, CSourceListing* listing,
                  CPlacementPool* pool) {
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
                    listing, pool);
}

void CarryOut(const CSetupSettings& settings, const PayloadStep& step, InstallOutcome* outcome,
              CInstallProgress* progress, CMovableSources* movable, CSourceListing* listing, CPlacementPool* pool) {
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
  CarryOutCopy(settings, step, outcome, progress, movable, listing, pool);
}

}  // namespace

void CopyMatchingFiles(const char* pattern, const char* destDir, const char* sourceDir, InstallOutcome* outcome,
                       CInstallProgress* progress, CMovableSources* movable, CSourceListing* listing,
                       CPlacementPool* pool) {
  const CString source(sourceDir), dest(destDir), filePattern(pattern);
  const CString searchPath = source + (EndsWithSeparator(source) ? "" : "\\") + filePattern;
  CFileSearch search(searchPath, listing);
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

  bool bMoreAfter = false;
  std::vector<FoundEntry> entries = ReadRecordEntries(search, &bMoreAfter);
  PlaceRecordEntries(entries, bMoreAfter, fromDir, toDir, subfolder, outcome, progress, movable, pool);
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
  // A first installation places its new files several at once; an upgrade
  // places them one at a time, beside what it replaces and keeps aside. The
  // pool's threads serve every record and end with the transfer.
  CPlacementPool pool;
  CPlacementPool* const poolForNewFiles = settings.m_bFreshInstall ? &pool : nullptr;
  const int nTotal = static_cast<int>(plan.size());
  int nDone = 0;
  for (const PayloadStep& step : plan) {
    CarryOut(settings, step, outcome, progress, movable.get(), &listing, poolForNewFiles);
    if (progress) progress->OnStepDone(++nDone, nTotal);
  }
}
