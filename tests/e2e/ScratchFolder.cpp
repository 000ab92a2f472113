/*
 * Gives a test a private folder on disk and the helpers to fill, compare and remove folder trees.
 * The constructor creates the folder and the destructor removes it. Snapshots and removal share
 * one directory walk, which calls back for each entry and recurses from the callback.
 */
#include "tests/e2e/ScratchFolder.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "framework/Handles.h"
#include "tests/e2e/Deadline.h"

namespace {

// A process the test has just ended may still hold its file for a moment.
constexpr DWORD kRemoveRetryMs = 3000;

// Unique within the machine: the test process id and a running number.
CString MakeUniqueName() {
  static LONG s_nCounter = 0;
  CString name;
  // The tick count keeps names apart when Windows gives a later process the same id.
  name.Format("tsl-e2e-%lu-%ld-%lu", GetCurrentProcessId(), InterlockedIncrement(&s_nCounter), GetTickCount());
  return name;
}

CString GetTempFolder() {
  char path[MAX_PATH] = "";
  const DWORD length = GetTempPathA(sizeof path, path);
  // When the buffer is too small, the call returns the size it needs instead of failing with 0.
  if (length == 0 || length >= sizeof path) return CString();
  CString folder(path);
  folder.TrimRight("\\");
  return folder;
}

bool IsDots(const char* name) { return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0; }

template <class Visit>
void ForEachEntry(const CString& folder, Visit visit) {
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(folder + "\\*", &entry));
  if (!search) return;
  do {
    // Without this check the recursive visitors would walk into the folder itself and its parent.
    if (!IsDots(entry.cFileName)) visit(entry);
  } while (FindNextFileA(search.Get(), &entry));
}

std::string ReadWholeFile(const CString& path) {
  std::ifstream in(path.GetString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AddToSnapshot(const CString& folder, const std::string& prefix, FolderSnapshot& snapshot) {
  ForEachEntry(folder, [&](const WIN32_FIND_DATAA& entry) {
    const std::string relative = prefix + entry.cFileName;
    const CString path = folder + "\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The trailing backslash gives folders keys of their own, so an empty one shows too: "a\"
      // holds "<folder>", "a\b.txt" its bytes.
      snapshot[relative + "\\"] = "<folder>";
      AddToSnapshot(path, relative + "\\", snapshot);
    } else {
      snapshot[relative] = ReadWholeFile(path);
    }
  });
}

bool RemoveTreeOnce(const CString& folder) {
  ForEachEntry(folder, [&](const WIN32_FIND_DATAA& entry) {
    const CString path = folder + "\\" + entry.cFileName;
    // A read-only attribute would make the deletion fail.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTreeOnce(path);
    else
      DeleteFileA(path);
  });
  RemoveDirectoryA(folder);
  // Single failures are ignored; only the folder's absence counts, so one already missing is a
  // success.
  return GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CScratchFolder::CScratchFolder() {
  const CString temp = GetTempFolder();
  if (temp.IsEmpty()) return;
  const CString path = temp + "\\" + MakeUniqueName();
  // Creation fails on an existing name, so no foreign folder is adopted; the path then stays empty
  // and IsValid() is false.
  if (CreateDirectoryA(path, nullptr)) m_strPath = path;
}

CScratchFolder::~CScratchFolder() {
  // An empty path would make the search pattern "\*", the root of the current drive.
  if (IsValid()) RemoveFolderTree(m_strPath);
}

bool CScratchFolder::CopyIn(const CString& source, const CString& relative) const {
  const CString target = PathOf(relative);
  const int lastSeparator = target.ReverseFind('\\');
  // TRUE makes the copy fail rather than overwrite an existing target.
  return MakeFolders(target.Left(lastSeparator)) && CopyFileA(source, target, TRUE);
}

FolderSnapshot TakeSnapshot(const CString& folder) {
  FolderSnapshot snapshot;
  AddToSnapshot(folder, "", snapshot);
  return snapshot;
}

bool MakeFolders(const CString& folder) {
  if (GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES) return true;
  const int lastSeparator = folder.ReverseFind('\\');
  // Parents come first: for "C:\a\b" with only the drive present, "C:\a" is made before "C:\a\b".
  if (lastSeparator > 0 && !MakeFolders(folder.Left(lastSeparator))) return false;
  return CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveFolderTree(const CString& folder) {
  return WaitUntil(kRemoveRetryMs, [&] { return RemoveTreeOnce(folder); });
}
