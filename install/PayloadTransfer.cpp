#include "install/PayloadTransfer.h"

#include <windows.h>

#include "core/InsideFolder.h"
#include "core/InstallLog.h"
#include "core/PathHelpers.h"
#include "core/Wow64.h"
#include "framework/Handles.h"
#include "install/FilePlacement.h"
#include "install/LibraryProbe.h"

namespace {

bool EndsWithSeparator(const CString& path) { return path.EndsWith('\\') || path.EndsWith('/'); }

bool IsDotEntry(const char* name) { return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0; }

bool HasWildcard(const CString& pattern) { return pattern.Find('*') >= 0 || pattern.Find('?') >= 0; }

void CreateFolderWithParents(const CString& folder) {
  CString path = folder;
  NormalizePath(path);
  for (int pos = path.Find('\\', 1); pos > 0; pos = path.Find('\\', pos + 1)) CreateDirectoryA(path.Left(pos), nullptr);
  CreateDirectoryA(folder, nullptr);
}

// True when the search has a further entry that is not "." or "..".
bool HasMoreEntries(HANDLE search, WIN32_FIND_DATAA& entry) {
  while (FindNextFileA(search, &entry))
    if (!IsDotEntry(entry.cFileName)) return true;
  return false;
}

// A record that would place a file outside the install folder, or take one
// from outside the setup folder, places nothing.
bool StaysInsideFolders(const CSetupSettings& settings, const CString& argument) {
  return IsNameInsideFolder(GetSourceName(argument)) &&
         ResolvesInsideFolder(settings.m_strInstallDir, GetInstalledName(argument));
}

void CopyRecord(const CSetupSettings& settings, const CString& argument, InstallOutcome* outcome) {
  if (!StaysInsideFolders(settings, argument)) {
    if (outcome) outcome->Note(Placement::kFailed);
    return;
  }
  CString name, installedName;
  if (SplitAtArrow(argument, name, installedName)) {
    const Placement placement =
        PlaceFile(name, settings.m_strSourceDir, settings.m_strInstallDir, installedName);
    if (outcome) outcome->Note(placement);
    return;
  }
  CopyMatchingFiles(argument, settings.m_strInstallDir, settings.m_strSourceDir, outcome);
}

}  // namespace

void CopyMatchingFiles(const char* pattern, const char* destDir, const char* sourceDir, InstallOutcome* outcome) {
  const CString source(sourceDir), dest(destDir), filePattern(pattern);
  const CString searchPath = source + (EndsWithSeparator(source) ? "" : "\\") + filePattern;
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(searchPath, &entry));
  if (!search) {
    // A file named outright that is not there was asked for all the same.
    if (outcome && !HasWildcard(filePattern)) outcome->Note(Placement::kFailed);
    return;
  }

  if (GetFileAttributesA(dest) == INVALID_FILE_ATTRIBUTES) CreateFolderWithParents(dest);

  CString fromDir = source, toDir = dest;
  const int patternFolderEnd = filePattern.ReverseFind('\\');
  if (patternFolderEnd >= 0) {
    fromDir = searchPath.Left(searchPath.ReverseFind('\\'));
    toDir = dest + "\\" + filePattern.Left(patternFolderEnd);
  }

  do {
    if (IsDotEntry(entry.cFileName)) continue;
    // A folder is not a file to place: it ends the record, and a folder of
    // that name in the destination stays as it is.
    const Placement placement = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                    ? Placement::kFailed
                                    : PlaceFile(entry.cFileName, fromDir, toDir, nullptr);
    if (placement == Placement::kPlaced) continue;
    if (outcome) {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) outcome->Note(placement);
      if (HasMoreEntries(search.Get(), entry)) outcome->Note(Placement::kFailed);
    }
    return;
  } while (FindNextFileA(search.Get(), &entry));
}

void TransferPayload(const CSetupSettings& settings, const char* listPath, InstallOutcome* outcome) {
  const bool on64BitWindows = IsWow64();
  CLogReader list(listPath);
  if (!list.IsOpen()) return;

  CString line, argument;
  while (list.ReadLine(line)) {
    if (GetRecordArgument(line, kTagFileCopy, argument) ||
        (on64BitWindows && GetRecordArgument(line, kTagFileCopyX64, argument))) {
      CopyRecord(settings, argument, outcome);
    } else if (GetRecordArgument(line, kTagFileCopyInd, argument)) {
      if (!IsLibraryOnMachine(settings.m_strSourceDir, GetSourceName(argument))) CopyRecord(settings, argument, outcome);
    } else if (GetRecordArgument(line, kTagMakeDir, argument)) {
      if (ResolvesInsideFolder(settings.m_strInstallDir, argument))
        CreateDirectoryA(settings.m_strInstallDir + "\\" + argument, nullptr);
    }
  }
}
