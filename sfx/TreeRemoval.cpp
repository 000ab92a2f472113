#include "sfx/TreeRemoval.h"

#include <windows.h>

#include <vector>

#include "framework/Handles.h"

namespace {

TreeLinkAnswer g_pfnLinkAnswer = nullptr;

struct Entry {
  WideText m_name;
  DWORD m_attributes = 0;
};

std::vector<Entry> ListFolder(const WideText& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!find) return entries;
  do {
    const WideText name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(Entry{name, found.dwFileAttributes});
  } while (FindNextFileW(find.Get(), &found));
  return entries;
}

// The folder's own entry, not what a link would name. Without
// FILE_SHARE_DELETE nobody can rename, delete or replace it while held.
HANDLE HoldFolder(const WideText& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsHeldPlainFolder(HANDLE held, const WideText& path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(held, &information)) return false;
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
  return g_pfnLinkAnswer == nullptr || !g_pfnLinkAnswer(path);
}

void RemoveFolder(const WideText& folder);

// `folder` is held by the caller, and so are all folders above it up to the
// top of the tree: each path below names what was checked.
void RemoveEntries(const WideText& folder) {
  for (const Entry& entry : ListFolder(folder)) {
    const WideText path = folder + L"\\" + entry.m_name;
    if (entry.m_attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveFolder(path);
      continue;
    }
    if ((entry.m_attributes & FILE_ATTRIBUTE_READONLY) && !(entry.m_attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      SetFileAttributesW(path.c_str(), entry.m_attributes & ~FILE_ATTRIBUTE_READONLY);
    // A file name that has become a link goes as a link: DeleteFile never
    // follows the last part of a path.
    DeleteFileW(path.c_str());
  }
}

void RemoveFolder(const WideText& folder) {
  {
    const UniqueFile held(HoldFolder(folder));
    if (held && IsHeldPlainFolder(held.Get(), folder)) RemoveEntries(folder);
  }
  // An empty folder goes; a link goes as a name, its target untouched; a
  // folder that still holds something stays.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

void RemoveTree(const WideText& folder) { RemoveFolder(folder); }

bool EmptyHeldFolder(const WideText& folder, HANDLE held) {
  if (!IsHeldPlainFolder(held, folder)) return false;
  RemoveEntries(folder);
  return ListFolder(folder).empty();
}

void SetTreeLinkAnswer(TreeLinkAnswer answer) { g_pfnLinkAnswer = answer; }
