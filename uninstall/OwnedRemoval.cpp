#include "uninstall/OwnedRemoval.h"

#include <utility>

#include "core/HandlePath.h"
#include "core/KeptAside.h"

namespace {

// The classes of SetFileInformationByHandle (Windows Vista and later).
constexpr int kFileBasicInfo = 0;
constexpr int kFileRenameInfo = 3;
constexpr int kFileDispositionInfo = 4;

struct BasicInformation {
  LARGE_INTEGER m_creationTime;
  LARGE_INTEGER m_lastAccessTime;
  LARGE_INTEGER m_lastWriteTime;
  LARGE_INTEGER m_changeTime;
  DWORD m_dwAttributes;
};

struct DispositionInformation {
  BOOLEAN m_bDeleteFile;
};

// FILE_RENAME_INFO with room for the new name after it.
struct RenameInformation {
  DWORD m_dwReplaceIfExists;
  HANDLE m_rootDirectory;
  DWORD m_dwFileNameLength;
  WCHAR m_fileName[MAX_PATH];
};

// The handle's file takes the absolute name `destination`.
bool RenameThroughHandle(HANDLE handle, const char* destination) {
  RenameInformation information = {};
  information.m_dwReplaceIfExists = TRUE;
  const int length = MultiByteToWideChar(CP_ACP, 0, destination, -1, information.m_fileName, MAX_PATH);
  if (length <= 1) return false;
  information.m_dwFileNameLength = static_cast<DWORD>(length - 1) * sizeof(WCHAR);
  return SetFileInformationThroughHandle(handle, kFileRenameInfo, &information, sizeof information);
}

// The name itself: a link at its end is opened as the link. Deletion
// sharing lets the delete go through while others read the file.
HANDLE OpenForDeletion(const char* path, bool clearAttributes) {
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE | (clearAttributes ? FILE_WRITE_ATTRIBUTES : 0);
  return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Read-only and hidden files refuse deletion; zero times leave the times.
bool ClearReadOnlyAndHidden(HANDLE handle, DWORD attributes) {
  const DWORD cleared = attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  if (cleared == attributes) return true;
  BasicInformation information = {};
  information.m_dwAttributes = cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationThroughHandle(handle, kFileBasicInfo, &information, sizeof information);
}

// Without the handle calls (Windows XP) the names are acted on as they are,
// checked by path beforehand.
OwnedRemoval RemoveByName(const char* path, bool folder, bool clearAttributes) {
  if (folder) return RemoveDirectoryA(path) ? OwnedRemoval::kRemoved : OwnedRemoval::kFailed;
  if (clearAttributes) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)))
      SetFileAttributesA(path, attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  }
  return DeleteFileA(path) ? OwnedRemoval::kRemoved : OwnedRemoval::kFailed;
}

bool IsKindWanted(DWORD attributes, bool folder) {
  const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!folder) return !isFolder;
  return isFolder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

COwnedFolders::COwnedFolders(std::vector<OwnedFolder> folders) : m_folders(std::move(folders)) {
  const bool handleCalls = HasHandlePathCalls();
  // Folders past the last that can be held stay unopened and own nothing.
  for (size_t i = 0; i < m_folders.size() && i < kMostFolders; ++i) {
    const OwnedFolder& folder = m_folders[i];
    HeldFolder& held = m_held[i];
    // Followed: a shell folder may be redirected on purpose. Held so that
    // nobody renames it away while the removal runs.
    held.m_handle = UniqueFile(CreateFileA(folder.m_strPath, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (held.m_handle && handleCalls) GetHandlePath(held.m_handle.Get(), held.m_finalPath);
  }
}

OwnedRemoval COwnedFolders::DeleteFileIn(int index, const char* path, bool clearAttributes) const {
  return RemoveIn(index, path, false, clearAttributes);
}

OwnedRemoval COwnedFolders::RemoveFolderIn(int index, const char* path) const { return RemoveIn(index, path, true, false); }

OwnedRemoval COwnedFolders::OpenChecked(int index, const char* path, bool folder, bool clearAttributes,
                                        UniqueFile& target, DWORD& attributes) const {
  target.Reset(OpenForDeletion(path, clearAttributes));
  if (!target) return OwnedRemoval::kFailed;
  if (!GetAttributesThroughHandle(target.Get(), attributes)) return OwnedRemoval::kFailed;
  const HeldFolder& owner = m_held[static_cast<size_t>(index)];
  WidePath targetPath;
  if (!IsKindWanted(attributes, folder) || !GetHandlePath(target.Get(), targetPath) ||
      !LiesBelowPath(owner.m_finalPath, targetPath))
    return OwnedRemoval::kOutside;
  return OwnedRemoval::kRemoved;
}

OwnedRemoval COwnedFolders::KeepFileAsideIn(int index, const char* path, CKeptAside& keeper) const {
  if (index < 0 || static_cast<size_t>(index) >= m_folders.size() || static_cast<size_t>(index) >= kMostFolders)
    return OwnedRemoval::kOutside;
  if (!HasHandlePathCalls()) return keeper.KeepAside(path) ? OwnedRemoval::kRemoved : OwnedRemoval::kFailed;
  UniqueFile target;
  DWORD attributes = 0;
  const OwnedRemoval checked = OpenChecked(index, path, false, false, target, attributes);
  if (checked != OwnedRemoval::kRemoved) return checked;
  const CString kept = keeper.NoteKeptAside(path);
  if (kept.IsEmpty() || !RenameThroughHandle(target.Get(), kept)) return OwnedRemoval::kFailed;
  return OwnedRemoval::kRemoved;
}

OwnedRemoval COwnedFolders::RemoveIn(int index, const char* path, bool folder, bool clearAttributes) const {
  if (index < 0 || static_cast<size_t>(index) >= m_folders.size() || static_cast<size_t>(index) >= kMostFolders)
    return OwnedRemoval::kOutside;
  if (!HasHandlePathCalls()) return RemoveByName(path, folder, clearAttributes);

  UniqueFile target;
  DWORD attributes = 0;
  const OwnedRemoval checked = OpenChecked(index, path, folder, clearAttributes, target, attributes);
  if (checked != OwnedRemoval::kRemoved) return checked;
  if (clearAttributes && !ClearReadOnlyAndHidden(target.Get(), attributes)) return OwnedRemoval::kFailed;
  // Deleted as the handle closes; a folder that is not empty refuses here.
  DispositionInformation disposition = {TRUE};
  if (!SetFileInformationThroughHandle(target.Get(), kFileDispositionInfo, &disposition, sizeof disposition))
    return OwnedRemoval::kFailed;
  return OwnedRemoval::kRemoved;
}
