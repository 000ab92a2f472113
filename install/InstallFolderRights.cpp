#include "install/InstallFolderRights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "core/FullPath.h"
#include "core/HandlePath.h"
#include "core/Registry.h"
#include "core/SetupLog.h"
#include "core/SystemPaths.h"
#include "framework/Handles.h"
#include "install/FolderRightsRule.h"

namespace {

const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Both Program Files folders of 64-bit Windows, as each view names them.
std::vector<CString> ListProgramFilesDirs() {
  std::vector<CString> folders = {GetProgramFilesDir(),
                                  ReadRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramW6432")};
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Receive()) ==
      ERROR_SUCCESS) {
    CString value;
    if (ReadRegistryText(key.Get(), "ProgramFilesDir", MAX_PATH, value)) folders.push_back(value);
  }
  std::vector<CString> full;
  for (const CString& folder : folders) {
    CString resolved;
    if (!folder.IsEmpty() && GetFullPath(folder, resolved)) full.push_back(resolved);
  }
  return full;
}

struct LocalMemory {
  PSECURITY_DESCRIPTOR m_pDescriptor = nullptr;
  ~LocalMemory() { LocalFree(m_pDescriptor); }
};

// Parents as the user's rights make them; the folder itself only with the
// permissions.
bool MakeFolderWithRights(const CString& folder, PSECURITY_DESCRIPTOR descriptor) {
  for (int pos = folder.Find('\\', 3); pos > 0; pos = folder.Find('\\', pos + 1)) CreateDirectoryA(folder.Left(pos), nullptr);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  return CreateDirectoryA(folder, &attributes) != FALSE;
}

std::wstring Widen(const CString& text) {
  std::wstring wide(static_cast<size_t>(text.GetLength()) + 1, L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
  return wide;
}

// The handle is on the folder's own name in its parent, not on whatever a
// link of that name leads to (which its attributes may not show). Links
// above it are the parent's business. Without the handle calls (Windows XP)
// the attributes alone tell.
bool IsOpenOnItsOwnName(HANDLE held, const CString& folder) {
  if (!HasHandlePathCalls()) return true;
  const int last = folder.ReverseFind('\\');
  const UniqueFile parent(CreateFileA(folder.Left(last), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent) return false;
  const std::wstring parentPath = GetHandlePath(parent.Get());
  return !parentPath.empty() && IsSamePath(GetHandlePath(held), parentPath + L"\\" + Widen(folder.Mid(last + 1)));
}

// The folder itself, never what a link there names; held without delete
// sharing, so that it is not replaced between the check and the change.
DWORD SetRightsOnFolder(const CString& folder, PSECURITY_DESCRIPTOR descriptor) {
  const UniqueFile held(CreateFileA(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!held) return GetLastError();
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(held.Get(), &information)) return GetLastError();
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !IsOpenOnItsOwnName(held.Get(), folder))
    return ERROR_CANT_ACCESS_FILE;  // a link, or no folder: left alone
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL present = FALSE, defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
    return GetLastError();
  // Inheritable entries reach what the folder already holds, too.
  return SetSecurityInfo(held.Get(), SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                         owner, nullptr, dacl, nullptr);
}

}  // namespace

void SecureInstallFolder(const CSetupSettings& settings) {
  CString folder;
  if (!GetFullPath(settings.m_strInstallDir, folder)) return;
  while (folder.GetLength() > 3 && folder.EndsWith('\\')) folder = folder.Left(folder.GetLength() - 1);
  if (!NeedsProgramFilesRights(settings.m_bAllUsers != 0, folder, ListProgramFilesDirs())) return;

  LocalMemory rights;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kProgramFilesRights, SDDL_REVISION_1,
                                                            &rights.m_pDescriptor, nullptr)) {
    ReportFailure("build the install folder's permissions", folder, GetLastError());
    return;
  }
  if (MakeFolderWithRights(folder, rights.m_pDescriptor)) {
    LogFormat("Folder made with Program Files' permissions: %s", folder.GetString());
    return;
  }
  const DWORD error = SetRightsOnFolder(folder, rights.m_pDescriptor);
  if (error == ERROR_SUCCESS)
    LogFormat("Program Files' permissions set on %s", folder.GetString());
  else
    ReportFailure("set Program Files' permissions on", folder, error);
}
