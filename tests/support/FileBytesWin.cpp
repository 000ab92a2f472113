#include <windows.h>

#include <vector>

#include "framework/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/WidePath.h"

namespace {

// A process the test has just ended may still hold its file for a moment.
constexpr DWORD kRemoveRetryMs = 3000;

bool IsDots(const wchar_t* name) { return lstrcmpW(name, L".") == 0 || lstrcmpW(name, L"..") == 0; }

// The walk stays wide, so that names in any code page are found and removed.
void RemoveTreeOnce(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (search) {
    do {
      if (IsDots(entry.cFileName)) continue;
      const std::wstring path = folder + L"\\" + entry.cFileName;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTreeOnce(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search.Get(), &entry));
  }
  search.Reset();
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(folder.c_str());
}

// The walk below a folder may pass MAX_PATH even where the folder does not.
std::wstring LongFormOf(const std::string& path) {
  std::wstring wide = WidePathOf(path);
  if (wide.rfind(L"\\\\?\\", 0) != 0 && wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\')
    wide.insert(0, L"\\\\?\\");
  return wide;
}

}  // namespace

std::string GetTestTempFolder() {
  char path[MAX_PATH + 1] = "";
  const DWORD length = GetTempPathA(sizeof path, path);
  if (length == 0 || length >= sizeof path) return std::string();
  std::string folder(path, length);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

bool MakeNewFolder(const std::string& folder) { return CreateDirectoryW(WidePathOf(folder).c_str(), nullptr) != FALSE; }

bool MakeFolders(const std::string& folder) {
  if (PathExists(folder)) return true;
  const size_t lastSeparator = folder.rfind('\\');
  if (lastSeparator != std::string::npos && lastSeparator > 2 && !MakeFolders(folder.substr(0, lastSeparator)))
    return false;
  return CreateDirectoryW(WidePathOf(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveFolderTree(const std::string& folder) {
  const std::wstring wide = LongFormOf(folder);
  return WaitUntil(kRemoveRetryMs, [&] {
    RemoveTreeOnce(wide);
    return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
  });
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WidePathOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  UniqueFile file(CreateFileW(WidePathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size());
}

bool WriteLargeFile(const std::string& path, unsigned long long size) {
  UniqueFile file(CreateFileW(WidePathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const std::vector<char> piece(4 << 20, 'T');
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size < piece.size() ? size : piece.size());
    DWORD written = 0;
    if (!WriteFile(file.Get(), piece.data(), chunk, &written, nullptr) || written != chunk) return false;
    size -= chunk;
  }
  return true;
}

std::string ReadFileBytes(const std::string& path) {
  UniqueFile file(CreateFileW(WidePathOf(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  if (!file) return "<missing>";
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

bool CopyNewFile(const std::string& source, const std::string& target) {
  return CopyFileW(WidePathOf(source).c_str(), WidePathOf(target).c_str(), TRUE) != FALSE;
}

unsigned long GetTestProcessNumber() { return GetCurrentProcessId(); }

namespace {

void AddToSnapshot(const std::string& folder, const std::string& prefix, SnapshotDetail detail,
                   FolderSnapshot& snapshot) {
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &entry));
  if (!search) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    const std::string attributes = detail == SnapshotDetail::kAttributesAndBytes
                                       ? "attributes " + std::to_string(entry.dwFileAttributes) + ": "
                                       : std::string();
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      snapshot[prefix + name + "\\"] = detail == SnapshotDetail::kAttributesAndBytes ? attributes : "<folder>";
      AddToSnapshot(path, prefix + name + "\\", detail, snapshot);
    } else {
      snapshot[prefix + name] = attributes + ReadFileBytes(path);
    }
  } while (FindNextFileA(search.Get(), &entry));
}

}  // namespace

FolderSnapshot TakeSnapshot(const std::string& folder, SnapshotDetail detail) {
  FolderSnapshot snapshot;
  AddToSnapshot(folder, "", detail, snapshot);
  return snapshot;
}
