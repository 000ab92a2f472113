#include "install/Shortcuts.h"

#include <shlobj.h>

#include <cstring>

#include "app/PathHelpers.h"
#include "app/SetupSettings.h"
#include "framework/Handles.h"
#include "framework/Mbcs.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"
#include "install/InstallLog.h"
#include "install/Registry.h"
#include "res/resource.h"

namespace {
// Bounds the shell calls are made with: the target in 512 bytes, the link
// path in 260 wide characters with its terminator.
constexpr int kTargetBufferBytes = 512;
constexpr int kLinkPathWideChars = 260;

const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Stored as written: Windows expands it each time the link is started.
const char kMainWorkingDir[] = "%APPDATA%";

// COM stays initialised for the rest of the process once a link was made.
bool g_bComInitialised = false;

void InitialiseComOnce() {
  if (g_bComInitialised) return;
  CoInitialize(nullptr);
  g_bComInitialised = true;
}

CString GetInstallLogPath() { return SetupSettings.m_strInstallDir + "\\TslUnInst.log"; }

// At most maxBytes bytes of text, never ending inside a double-byte character.
CString CopyBounded(const char* text, int maxBytes) {
  const int length = static_cast<int>(std::strlen(text));
  int end = 0;
  while (end < length) {
    const int next = end + CharLengthAt(text, length, end);
    if (next > maxBytes) break;
    end = next;
  }
  return CString(text, end);
}

// The target as the shell gets it: one double quote dropped at each end.
CString CopyTargetWithoutQuotes(const char* targetPath) {
  CString target = CopyBounded(targetPath != nullptr ? targetPath : "", kTargetBufferBytes - 1);
  if (target.StartsWith("\"")) target = target.Mid(1);
  if (target.EndsWith('"')) target = target.Left(target.GetLength() - 1);
  return target;
}

// The link path for IPersistFile::Save; an error when it does not fit.
HRESULT ConvertLinkPath(const char* linkPath, WCHAR (&widePath)[kLinkPathWideChars]) {
  if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, kLinkPathWideChars) != 0) return S_OK;
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

bool FolderExists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A Shell Folders value of all users or of the current user, by m_bAllUsers.
CString ReadShellFolder(const char* commonValue, const char* userValue) {
  if (SetupSettings.m_bAllUsers) return ReadRegistryString(HKEY_LOCAL_MACHINE, kShellFoldersKey, commonValue);
  return ReadRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, userValue);
}

// Falls back to the current user's folder, for good, when the all-users
// one is unknown.
CString ReadProgramsFolder() {
  if (SetupSettings.m_bAllUsers &&
      ReadRegistryString(HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Programs").GetLength() < 4)
    SetupSettings.m_bAllUsers = 0;
  return ReadShellFolder("Common Programs", "Programs");
}

// Each folder above the group's own, outermost first.
void CreateOuterGroupFolders(const CString& programsDir, const CString& groupName) {
  for (int pos = groupName.Find('\\', 1); pos > 0; pos = groupName.Find('\\', pos + 1))
    CreateDirectoryA(programsDir + "\\" + groupName.Left(pos), nullptr);
}

CString GetLinkFileName(UINT nameId) { return AfxLoadString(nameId) + ".lnk"; }

CString GetInstalledFile(const char* name) { return SetupSettings.m_strInstallDir + "\\" + name; }

void CreateGroupShortcuts(const CString& groupDir) {
  CreateShortcut(GetInstalledFile("TslyCap6.exe"), groupDir + "\\" + GetLinkFileName(IDS_PRODUCT_NAME),
                 kMainWorkingDir);
  CreateShortcut(GetInstalledFile("TslyCap6Man.chm"), groupDir + "\\" + GetLinkFileName(IDS_HELP_LINK), nullptr);
  CreateShortcut(GetInstalledFile("readme.txt"), groupDir + "\\" + GetLinkFileName(IDS_README_LINK), nullptr);
  CreateShortcut(GetInstalledFile("TslUnInst.exe"), groupDir + "\\" + GetLinkFileName(IDS_UNINSTALL_LINK), nullptr);
}

void CreateMainProgramShortcutIn(const CString& folder) {
  CreateShortcut(GetInstalledFile("TslyCap6.exe"), folder + "\\" + GetLinkFileName(IDS_PRODUCT_NAME),
                 kMainWorkingDir);
}
}  // namespace

HRESULT CreateShortcut(const char* targetPath, const char* linkPath, const char* workingDir) {
  InitialiseComOnce();

  ComPtr<IShellLinkA> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.ReceiveVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IPersistFile> file;
  hr = link->QueryInterface(IID_IPersistFile, file.ReceiveVoid());
  if (FAILED(hr)) return hr;

  const CString target = CopyTargetWithoutQuotes(targetPath);
  if (FAILED(link->SetPath(target))) AfxMessageBox("SetPath failed!", MB_OK);
  if (FAILED(link->SetDescription(""))) AfxMessageBox("SetDescription failed!", MB_OK);

  WCHAR widePath[kLinkPathWideChars];
  hr = ConvertLinkPath(linkPath, widePath);
  if (FAILED(hr)) return hr;
  if (workingDir != nullptr) link->SetWorkingDirectory(workingDir);

  hr = file->Save(widePath, TRUE);
  if (SUCCEEDED(hr)) AppendLogLine(GetInstallLogPath(), CString(kTagShellLink) + linkPath);
  return hr;
}

void CreateShortcutSet() {
  const CString programsDir = ReadProgramsFolder();
  NormalizePath(SetupSettings.m_strGroupName);
  const CString& groupName = SetupSettings.m_strGroupName;

  CreateOuterGroupFolders(programsDir, groupName);
  const CString groupDir = programsDir + "\\" + groupName;
  CreateDirectoryA(groupDir, nullptr);
  AppendLogLine(GetInstallLogPath(), CString(kTagMadeDir) + groupDir);

  if (FolderExists(groupDir)) CreateGroupShortcuts(groupDir);
  if (SetupSettings.m_bDesktopIcon) CreateMainProgramShortcutIn(ReadShellFolder("Common Desktop", "Desktop"));
  if (SetupSettings.m_bAutoStart) CreateMainProgramShortcutIn(ReadShellFolder("Common Startup", "Startup"));
}
