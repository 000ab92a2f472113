#include "uninstall/LogRemoval.h"

#include <windows.h>

#include <utility>
#include <iterator>
#include <vector>

#include "core/FullPath.h"
#include "core/InsideFolder.h"
#include "core/InstallLog.h"
#include "core/SetupLog.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "uninstall/DeleteMatchingFiles.h"
#include "uninstall/OwnedRemoval.h"
#include "uninstall/RemovalPaths.h"
#include "uninstall/RemovalScope.h"

namespace {

const char* const kFileRecordTags[] = {kTagFileCopy, kTagFileCopyX64, kTagFileCopyInd, kTagFileOverwrite,
                                       kTagFileDel};

// The record tags that a file pass acts on.
struct TagList {
  const char* const* pTags;
  int nCount;
};

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Only the product's shortcuts, where setup makes them: an edited record
// must not delete some other file.
void DeleteLinkedShortcuts(CLogReader& log, const COwnedFolders& owned) {
  CString line, linkPath;
  while (log.ReadLine(line)) {
    if (!GetRecordArgument(line, kTagShellLink, linkPath)) continue;
    const int index = AcceptLinkRecord(owned.List(), kProductFamilyName, linkPath);
    if (index < 0) {
      LogFormat("Kept: %s is not the installation's", linkPath.GetString());
      continue;
    }
    // Attributes are not changed first: a read-only shortcut stays.
    const OwnedRemoval removal = owned.DeleteFileIn(index, linkPath, false);
    if (removal == OwnedRemoval::kRemoved) {
      LogFormat("Shortcut deleted: %s", linkPath.GetString());
    } else if (removal == OwnedRemoval::kOutside) {
      LogFormat("Kept: %s leads outside the installation", linkPath.GetString());
    } else {
      const DWORD error = GetLastError();
      if (IsGone(error))
        LogFormat("Shortcut already gone: %s", linkPath.GetString());
      else
        ReportFailure("delete shortcut", linkPath, error);
    }
  }
}

// A folder that still holds something stays, and says so; that is no
// failure. Other refusals of the log's own folder are.
void NoteFolderKept(const CString& folder, DWORD error, bool named) {
  if (error == ERROR_DIR_NOT_EMPTY)
    LogFormat("Folder kept, not empty: %s", folder.GetString());
  else if (IsGone(error))
    LogFormat("Folder already gone: %s", folder.GetString());
  else if (named)
    ReportFailure("remove folder", folder, error);
  else
    LogFormat("Folder kept: %s (error %lu)", folder.GetString(), error);
}

// Up the tree for as long as each folder comes out empty, never to the
// owned folder itself or above it.
void RemoveFolderAndEmptyParents(const COwnedFolders& owned, int index, const CString& folder) {
  const CString& limit = owned.List()[static_cast<size_t>(index)].m_strPath;
  CString current = folder;
  bool named = true;
  while (!current.IsEmpty()) {
    const OwnedRemoval removal = owned.RemoveFolderIn(index, current);
    if (removal == OwnedRemoval::kOutside) {
      LogFormat("Kept: %s leads outside the installation", current.GetString());
      return;
    }
    if (removal == OwnedRemoval::kFailed) {
      NoteFolderKept(current, GetLastError(), named);
      return;
    }
    LogFormat("Folder removed: %s", current.GetString());
    current = GetParentBelow(current, limit);
    named = false;
  }
}

void RemoveMadeFolders(CLogReader& log, const COwnedFolders& owned) {
  CString line, argument, folder;
  while (log.ReadLine(line)) {
    if (!GetRecordArgument(line, kTagMadeDir, argument)) continue;
    const int index = AcceptMadeDirRecord(owned.List(), argument, folder);
    if (index < 0)
      LogFormat("Kept: %s is not the installation's", argument.GetString());
    else
      RemoveFolderAndEmptyParents(owned, index, folder);
  }
}

void DeleteRecordedFiles(CLogReader& log, const char* baseDir, const COwnedFolders& base, const TagList& tags,
                         CKeptAside* keeper) {
  CString line;
  while (log.ReadLine(line)) {
    for (int i = 0; i < tags.nCount; ++i) {
      if (!IsRecordOf(line, tags.pTags[i])) continue;
      const CString name = GetRemovalName(line, tags.pTags[i]);
      if (ResolvesInsideFolder(baseDir, name)) DeleteMatchingFiles(baseDir, name, &base, keeper);
      break;
    }
  }
}

// A folder of a "Make Dir: " record and how deep it lies.
struct MadeSubfolder {
  CString m_strPath;
  int m_nDepth;
};

// Separators of the full path: "." and ".." resolved, a trailing separator
// not counted, so that a folder always lies deeper than its parent.
int DepthOf(const CString& folder) {
  CString resolved;
  if (!GetFullPath(folder, resolved)) resolved = folder;
  resolved.TrimRight("\\/");
  resolved.Replace('/', '\\');
  int depth = 0;
  for (int pos = resolved.Find('\\'); pos >= 0; pos = resolved.Find('\\', pos + 1)) ++depth;
  return depth;
}

// A stable insertion sort: a log has a handful of such records, and the
// library's stable sort would cost the shipped program more than a
// kilobyte.
void SortDeepestFirst(std::vector<MadeSubfolder>& folders) {
  for (size_t i = 1; i < folders.size(); ++i)
    for (size_t j = i; j > 0 && folders[j - 1].m_nDepth < folders[j].m_nDepth; --j) std::swap(folders[j - 1], folders[j]);
}

// Deepest first, whatever the order of the records: a folder that held only
// made subfolders is empty by its turn. Each is tried once; folders that the
// log does not name (their parents included) stay.
void RemoveEmptySubfolders(CLogReader& log, const char* baseDir, const COwnedFolders& base) {
  std::vector<MadeSubfolder> folders;
  CString line, subfolder, folderPath;
  while (log.ReadLine(line))
    if (GetRecordArgument(line, kTagMakeDir, subfolder) && ResolvesInsideFolder(baseDir, subfolder) &&
        ComposeSubfolderPath(baseDir, subfolder, folderPath))
      folders.push_back({folderPath, DepthOf(folderPath)});
  SortDeepestFirst(folders);
  for (const MadeSubfolder& folder : folders) {
    const OwnedRemoval removal = base.RemoveFolderIn(0, folder.m_strPath);
    if (removal == OwnedRemoval::kRemoved)
      LogFormat("Folder removed: %s", folder.m_strPath.GetString());
    else if (removal == OwnedRemoval::kOutside)
      LogFormat("Kept: %s leads outside the installation", folder.m_strPath.GetString());
    else
      NoteFolderKept(folder.m_strPath, GetLastError(), true);
  }
}

}  // namespace

void RemoveLinksAndMadeDirs(const char* logPath, const COwnedFolders& owned) {
  CLogReader log(logPath);
  if (!log.IsOpen()) {
    LogFormat("No log %s: no shortcuts or group folders to remove by it", logPath);
    return;
  }
  LogFormat("Removing the shortcuts and group folders that %s names", logPath);
  // Shortcuts first, so that the group folders they lay in can go.
  DeleteLinkedShortcuts(log, owned);
  log.Rewind();
  RemoveMadeFolders(log, owned);
}

void RemoveLinksAndMadeDirs(const char* logPath) {
  const CString installDir = GetParentDir(logPath);
  const COwnedFolders owned(ListOwnedFolders(installDir, ReadRegisteredScope(installDir)));
  RemoveLinksAndMadeDirs(logPath, owned);
}

void RemoveLoggedFiles(const char* logPath, const char* baseDir, const char* onlyTag, CKeptAside* keeper) {
  CLogReader log(logPath);
  if (!log.IsOpen()) return;
  LogFormat("Removing the files that %s names%s", logPath, onlyTag != nullptr ? " for deletion" : "");
  const TagList tags = onlyTag != nullptr ? TagList{&onlyTag, 1} : TagList{kFileRecordTags, static_cast<int>(std::size(kFileRecordTags))};
  const COwnedFolders base(ListInstallFolder(baseDir));
  // Files first, so that the subfolders they lay in can go.
  DeleteRecordedFiles(log, baseDir, base, tags, keeper);
  log.Rewind();
  RemoveEmptySubfolders(log, baseDir, base);
}
