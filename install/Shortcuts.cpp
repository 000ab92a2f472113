#include "install/Shortcuts.h"

#include <shlobj.h>

#include <cstring>

#include "core/InstallLog.h"
#include "core/LoggedBox.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Registry.h"
#include "core/SetupSettings.h"
#include "core/SetupLog.h"
#include "core/ShellFolders.h"
#include "framework/Handles.h"
#include "framework/Mbcs.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"
#include "res/resource.h"

namespace {
// Bounds the shell calls are made with: the target in 512 bytes, the link
// path in 260 wide characters with its terminator.
constexpr int kTargetBufferBytes = 512;
constexpr int kLinkPathWideChars = 260;

// Stored as written: Windows expands it each time the link is started.
const char kMainWorkingDir[] = "%APPDATA%";

CString GetInstallLogPath(const CSetupSettings& settings) {
  return JoinPath(settings.m_strInstallDir, kInstallLogName);
}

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

// Falls back to the current user's folder, for good, when the all-users
// one is unknown.
CString ReadProgramsFolder(CSetupSettings& settings) {
  if (settings.m_bAllUsers && ReadShellFolder(ShellFolder::kPrograms, true).GetLength() < 4) {
    LogLine("No all-users Programs folder: the shortcuts go to the current user's folders");
    settings.m_bAllUsers = 0;
  }
  return ReadShellFolder(ShellFolder::kPrograms, settings.m_bAllUsers != 0);
}

// Each folder above the group's own, outermost first.
void CreateOuterGroupFolders(const CString& programsDir, const CString& groupName) {
  for (int pos = groupName.Find('\\', 1); pos > 0; pos = groupName.Find('\\', pos + 1)) {
    const CString folder = JoinPath(programsDir, groupName.Left(pos));
    if (CreateDirectoryA(folder, nullptr)) LogFormat("Folder made: %s", folder.GetString());
  }
}

CString GetLinkFileName(UINT nameId) { return AfxLoadString(nameId) + ".lnk"; }

CString GetInstalledFile(const CSetupSettings& settings, const char* name) {
  return JoinPath(settings.m_strInstallDir, name);
}

void CreateGroupShortcuts(const CSetupSettings& settings, const CString& groupDir) {
  CreateShortcut(settings, GetInstalledFile(settings, kMainProgramName),
                 JoinPath(groupDir, GetLinkFileName(IDS_PRODUCT_NAME)), kMainWorkingDir);
  CreateShortcut(settings, GetInstalledFile(settings, kManualName), JoinPath(groupDir, GetLinkFileName(IDS_HELP_LINK)),
                 nullptr);
  CreateShortcut(settings, GetInstalledFile(settings, kReadmeName),
                 JoinPath(groupDir, GetLinkFileName(IDS_README_LINK)), nullptr);
  CreateShortcut(settings, GetInstalledFile(settings, kUninstallerName),
                 JoinPath(groupDir, GetLinkFileName(IDS_UNINSTALL_LINK)), nullptr);
}

void CreateMainProgramShortcutIn(const CSetupSettings& settings, const CString& folder) {
  CreateShortcut(settings, GetInstalledFile(settings, kMainProgramName),
                 JoinPath(folder, GetLinkFileName(IDS_PRODUCT_NAME)), kMainWorkingDir);
}
}  // namespace

HRESULT CreateShortcut(const CSetupSettings& settings, const char* targetPath, const char* linkPath, const char* workingDir) {
  ComPtr<IShellLinkA> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.ReceiveVoid());
  if (FAILED(hr)) {
    ReportFailure("make shortcut", linkPath, static_cast<unsigned long>(hr));
    return hr;
  }
  ComPtr<IPersistFile> file;
  hr = link->QueryInterface(IID_IPersistFile, file.ReceiveVoid());
  if (FAILED(hr)) {
    ReportFailure("make shortcut", linkPath, static_cast<unsigned long>(hr));
    return hr;
  }

  const CString target = CopyTargetWithoutQuotes(targetPath);
  const bool quiet = settings.m_bQuiet != 0;
  hr = link->SetPath(target);
  if (FAILED(hr)) {
    ReportFailure("set the shortcut's target", target, static_cast<unsigned long>(hr));
    ShowLoggedBox("SetPath failed!", nullptr, MB_OK, quiet, IDOK);
  }
  hr = link->SetDescription("");
  if (FAILED(hr)) {
    ReportFailure("set the shortcut's description", linkPath, static_cast<unsigned long>(hr));
    ShowLoggedBox("SetDescription failed!", nullptr, MB_OK, quiet, IDOK);
  }

  WCHAR widePath[kLinkPathWideChars];
  hr = ConvertLinkPath(linkPath, widePath);
  if (FAILED(hr)) {
    ReportFailure("make shortcut (path too long)", linkPath, static_cast<unsigned long>(hr));
    return hr;
  }
  if (workingDir != nullptr) link->SetWorkingDirectory(workingDir);

  hr = file->Save(widePath, TRUE);
  if (SUCCEEDED(hr)) {
    LogFormat("Shortcut made: %s -> %s", linkPath, target.GetString());
    AppendLogLine(GetInstallLogPath(settings), CString(kTagShellLink) + linkPath);
  } else {
    ReportFailure("make shortcut", linkPath, static_cast<unsigned long>(hr));
  }
  return hr;
}

void CreateShortcutSet(CSetupSettings& settings) {
  const CString programsDir = ReadProgramsFolder(settings);
  NormalizePath(settings.m_strGroupName);
  const CString& groupName = settings.m_strGroupName;
  const bool allUsers = settings.m_bAllUsers != 0;

  CreateOuterGroupFolders(programsDir, groupName);
  const CString groupDir = JoinPath(programsDir, groupName);
  if (CreateDirectoryA(groupDir, nullptr))
    LogFormat("Folder made: %s", groupDir.GetString());
  else if (GetLastError() == ERROR_ALREADY_EXISTS)
    LogFormat("Folder already there: %s", groupDir.GetString());
  else
    ReportFailure("make the program group's folder", groupDir, GetLastError());
  AppendLogLine(GetInstallLogPath(settings), CString(kTagMadeDir) + groupDir);

  if (FolderExists(groupDir)) CreateGroupShortcuts(settings, groupDir);
  if (settings.m_bDesktopIcon)
    CreateMainProgramShortcutIn(settings, ReadShellFolder(ShellFolder::kDesktop, allUsers));
  if (settings.m_bAutoStart) CreateMainProgramShortcutIn(settings, ReadShellFolder(ShellFolder::kStartup, allUsers));
}
