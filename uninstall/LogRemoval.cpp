#include "uninstall/LogRemoval.h"

#include <windows.h>

#include <iterator>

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

// Each folder once, in record order; its parents stay.
void RemoveEmptySubfolders(CLogReader& log, const char* baseDir) {
  CString line, subfolder, folderPath;
  while (log.ReadLine(line))
    if (GetRecordArgument(line, kTagMakeDir, subfolder) && ResolvesInsideFolder(baseDir, subfolder) &&
        ComposeSubfolderPath(baseDir, subfolder, folderPath))
      RemoveDirectoryA(folderPath);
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
