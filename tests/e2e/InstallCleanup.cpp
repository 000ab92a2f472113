#include "tests/e2e/InstallCleanup.h"

#include <windows.h>

#include "framework/Handles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProductKeys.h"

namespace {

const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kProductLinkName[] = "Tessaly 6.lnk";

CString ReadText(HKEY root, const char* keyPath, const char* name) {
  UniqueRegKey key;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) != ERROR_SUCCESS) return CString();
  char buffer[MAX_PATH + 1] = "";
  DWORD size = MAX_PATH;
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return CString();
  return buffer;
}

bool RemoveIfPresent(const CString& path) {
  if (!PathExists(path)) return true;
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path) || !PathExists(path);
}

// The group folder, then the folders of a nested group's outer parts when
// they are empty.
bool RemoveGroup(const CString& programs, const CString& group) {
  if (programs.IsEmpty() || group.IsEmpty()) return true;
  CString folder = programs + "\\" + group;
  const bool removed = RemoveFolderTree(folder);
  for (int cut = folder.ReverseFind('\\'); cut > programs.GetLength(); cut = folder.ReverseFind('\\')) {
    folder = folder.Left(cut);
    RemoveDirectoryA(folder);
  }
  return removed;
}

}  // namespace

CString GetDefaultInstallDir() {
  CString programFiles = ReadText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  programFiles.TrimRight("\\");
  return programFiles + "\\Tessaly 6";
}

CString GetUserDefaultInstallDir() {
  char localAppData[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", localAppData, sizeof localAppData);
  if (length == 0 || length >= sizeof localAppData) return CString();
  return CString(localAppData) + "\\Programs\\Tessaly 6";
}

CString ReadShellFolder(bool allUsers, const char* name) {
  if (allUsers) return ReadText(HKEY_LOCAL_MACHINE, kShellFoldersKey, CString("Common ") + name);
  return ReadText(HKEY_CURRENT_USER, kShellFoldersKey, name);
}

CInstallCleanup::CInstallCleanup() : m_folders{GetDefaultInstallDir()}, m_groups{"Tessaly 6"} {
  const CString userDefault = GetUserDefaultInstallDir();
  if (!userDefault.IsEmpty()) m_folders.push_back(userDefault);
  Clear();
}

CInstallCleanup::~CInstallCleanup() { Clear(); }

bool CInstallCleanup::Clear() const {
  bool clear = CleanProductKeys(kInstalledKeys | kUserVendorKey | kUserEntries);
  for (const CString& folder : m_folders) clear &= RemoveFolderTree(folder);
  for (const bool allUsers : {false, true}) {
    const CString programs = ReadShellFolder(allUsers, "Programs");
    for (const CString& group : m_groups) clear &= RemoveGroup(programs, group);
    for (const char* place : {"Desktop", "Startup"}) {
      const CString folder = ReadShellFolder(allUsers, place);
      if (!folder.IsEmpty()) clear &= RemoveIfPresent(folder + "\\" + kProductLinkName);
    }
  }
  return clear;
}
