#include "uninstall/LogRemoval.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/InsideFolder.h"
#include "core/InstallLog.h"
#include "uninstall/DeleteMatchingFiles.h"
#include "uninstall/RemovalPaths.h"

namespace {

const char* const kFileRecordTags[] = {kTagFileCopy, kTagFileCopyX64, kTagFileCopyInd, kTagFileOverwrite,
                                       kTagFileDel};

// The record tags that a file pass acts on.
struct TagList {
  const char* const* pTags;
  int nCount;
};

// Only shortcuts: an edited record must not delete some other file.
void DeleteLinkedShortcuts(CLogReader& log) {
  CString line, linkPath;
  while (log.ReadLine(line))
    if (GetRecordArgument(line, kTagShellLink, linkPath) && IsShortcutPath(linkPath)) DeleteFileA(linkPath);
}

// Up the tree for as long as each folder comes out empty.
void RemoveFolderAndEmptyParents(const CString& folder) {
  CString current = folder;
  while (!current.IsEmpty() && RemoveDirectoryA(current)) current = GetClimbParent(current);
}

void RemoveMadeFolders(CLogReader& log) {
  CString line, folder;
  while (log.ReadLine(line))
    if (GetRecordArgument(line, kTagMadeDir, folder)) RemoveFolderAndEmptyParents(folder);
}

void DeleteRecordedFiles(CLogReader& log, const char* baseDir, const TagList& tags) {
  CString line;
  while (log.ReadLine(line)) {
    for (int i = 0; i < tags.nCount; ++i) {
      if (!IsRecordOf(line, tags.pTags[i])) continue;
      const CString name = GetRemovalName(line, tags.pTags[i]);
      if (ResolvesInsideFolder(baseDir, name)) DeleteMatchingFiles(baseDir, name);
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
  char full[MAX_PATH] = "";
  const DWORD length = GetFullPathNameA(folder, MAX_PATH, full, nullptr);
  CString resolved = length > 0 && length < MAX_PATH ? CString(full, static_cast<int>(length)) : folder;
  resolved.TrimRight("\\/");
  resolved.Replace('/', '\\');
  int depth = 0;
  for (int pos = resolved.Find('\\'); pos >= 0; pos = resolved.Find('\\', pos + 1)) ++depth;
  return depth;
}

// Deepest first, whatever the order of the records: a folder that held only
// made subfolders is empty by its turn. Each is tried once; folders that the
// log does not name (their parents included) stay.
void RemoveEmptySubfolders(CLogReader& log, const char* baseDir) {
  std::vector<MadeSubfolder> folders;
  CString line, subfolder, folderPath;
  while (log.ReadLine(line))
    if (GetRecordArgument(line, kTagMakeDir, subfolder) && ResolvesInsideFolder(baseDir, subfolder) &&
        ComposeSubfolderPath(baseDir, subfolder, folderPath))
      folders.push_back({folderPath, DepthOf(folderPath)});
  std::stable_sort(folders.begin(), folders.end(),
                   [](const MadeSubfolder& a, const MadeSubfolder& b) { return a.m_nDepth > b.m_nDepth; });
  for (const MadeSubfolder& folder : folders) RemoveDirectoryA(folder.m_strPath);
}

}  // namespace

void RemoveLinksAndMadeDirs(const char* logPath) {
  CLogReader log(logPath);
  if (!log.IsOpen()) return;
  // Shortcuts first, so that the group folders they lay in can go.
  DeleteLinkedShortcuts(log);
  log.Rewind();
  RemoveMadeFolders(log);
}

void RemoveLoggedFiles(const char* logPath, const char* baseDir, const char* onlyTag) {
  CLogReader log(logPath);
  if (!log.IsOpen()) return;
  const TagList tags = onlyTag != nullptr ? TagList{&onlyTag, 1} : TagList{kFileRecordTags, static_cast<int>(std::size(kFileRecordTags))};
  // Files first, so that the subfolders they lay in can go.
  DeleteRecordedFiles(log, baseDir, tags);
  log.Rewind();
  RemoveEmptySubfolders(log, baseDir);
}
