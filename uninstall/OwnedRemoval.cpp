#include "uninstall/OwnedRemoval.h"

#include <utility>

#include "framework/SystemLibrary.h"

namespace {

// Windows Vista and later; the classes of SetFileInformationByHandle.
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
using CompareOrdinalCall = int(WINAPI*)(LPCWCH, int, LPCWCH, int, BOOL);
constexpr int kFileBasicInfo = 0;
constexpr int kFileDispositionInfo = 4;
constexpr DWORD kFinalPathBufferChars = 32768;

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

struct HandleCalls {
  FinalPathCall m_pfnFinalPath = nullptr;
  SetInformationCall m_pfnSetInformation = nullptr;
  CompareOrdinalCall m_pfnCompareOrdinal = nullptr;
  bool IsComplete() const {
    return m_pfnFinalPath != nullptr && m_pfnSetInformation != nullptr && m_pfnCompareOrdinal != nullptr;
  }
};

const HandleCalls& GetHandleCalls() {
  static const CSystemLibrary kernel("kernel32.dll");
  static const HandleCalls calls = {kernel.GetEntry<FinalPathCall>("GetFinalPathNameByHandleW"),
                                    kernel.GetEntry<SetInformationCall>("SetFileInformationByHandle"),
                                    kernel.GetEntry<CompareOrdinalCall>("CompareStringOrdinal")};
  return calls;
}

// The path of what the handle is open on, every link on the way resolved
// ("\\?\C:\..."); empty when Windows cannot tell.
std::wstring FinalPathOf(HANDLE handle) {
  std::wstring buffer(kFinalPathBufferChars, L'\0');
  const DWORD length = GetHandleCalls().m_pfnFinalPath(handle, &buffer[0], kFinalPathBufferChars, 0);
  if (length == 0 || length >= kFinalPathBufferChars) return std::wstring();
  buffer.resize(length);
  if (!buffer.empty() && buffer.back() == L'\\') buffer.pop_back();
  return buffer;
}

// Strictly below, as the file system compares names.
bool LiesBelow(const std::wstring& folder, const std::wstring& path) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\') return false;
  return GetHandleCalls().m_pfnCompareOrdinal(folder.c_str(), static_cast<int>(folder.size()), path.c_str(),
                                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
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
  return GetHandleCalls().m_pfnSetInformation(handle, kFileBasicInfo, &information, sizeof information) != FALSE;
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
  const bool handleCalls = GetHandleCalls().IsComplete();
  for (const OwnedFolder& folder : m_folders) {
    HeldFolder held;
    // Followed: a shell folder may be redirected on purpose. Held so that
    // nobody renames it away while the removal runs.
    held.m_handle = UniqueFile(CreateFileA(folder.m_strPath, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (held.m_handle && handleCalls) held.m_strFinalPath = FinalPathOf(held.m_handle.Get());
    m_held.push_back(std::move(held));
  }
}

OwnedRemoval COwnedFolders::DeleteFileIn(int index, const char* path, bool clearAttributes) const {
  return RemoveIn(index, path, false, clearAttributes);
}

OwnedRemoval COwnedFolders::RemoveFolderIn(int index, const char* path) const { return RemoveIn(index, path, true, false); }

OwnedRemoval COwnedFolders::RemoveIn(int index, const char* path, bool folder, bool clearAttributes) const {
  if (index < 0 || static_cast<size_t>(index) >= m_folders.size()) return OwnedRemoval::kOutside;
  if (!GetHandleCalls().IsComplete()) return RemoveByName(path, folder, clearAttributes);

  const UniqueFile target(OpenForDeletion(path, clearAttributes));
  if (!target) return OwnedRemoval::kFailed;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(target.Get(), &information)) return OwnedRemoval::kFailed;
  const HeldFolder& owner = m_held[static_cast<size_t>(index)];
  if (!IsKindWanted(information.dwFileAttributes, folder) || !LiesBelow(owner.m_strFinalPath, FinalPathOf(target.Get())))
    return OwnedRemoval::kOutside;
  if (clearAttributes && !ClearReadOnlyAndHidden(target.Get(), information.dwFileAttributes))
    return OwnedRemoval::kFailed;
  // Deleted as the handle closes; a folder that is not empty refuses here.
  DispositionInformation disposition = {TRUE};
  if (!GetHandleCalls().m_pfnSetInformation(target.Get(), kFileDispositionInfo, &disposition, sizeof disposition))
    return OwnedRemoval::kFailed;
  return OwnedRemoval::kRemoved;
}
