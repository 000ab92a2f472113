#include "install/InstallFolderRights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "core/FullPath.h"
#include "core/SetupLog.h"
#include "core/SystemPaths.h"
#include "framework/Handles.h"
#include "install/FolderRightsRule.h"

namespace {

// Both Program Files folders of 64-bit Windows: the one a 32-bit program
// is shown, and the 64-bit one, which Windows names for it in ProgramW6432.
std::vector<CString> ListProgramFilesDirs() {
  std::vector<CString> full;
  char nativeDir[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("ProgramW6432", nativeDir, sizeof nativeDir);
  for (const CString& folder : {GetProgramFilesDir(), CString(length < sizeof nativeDir ? nativeDir : "")}) {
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

// The name is no link now that the folder is held (it cannot be renamed or
// replaced while held): the handle's own attributes tell on Windows, the
// name's on Wine, whose links the open follows.
bool IsPlainFolderName(const CString& folder) {
  const DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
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
      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !IsPlainFolderName(folder))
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
    ReportFailure("give Program Files' permissions to", folder, GetLastError());
    return;
  }
  const DWORD error =
      MakeFolderWithRights(folder, rights.m_pDescriptor) ? ERROR_SUCCESS : SetRightsOnFolder(folder, rights.m_pDescriptor);
  if (error == ERROR_SUCCESS)
    LogFormat("Program Files' permissions given to %s", folder.GetString());
  else
    ReportFailure("give Program Files' permissions to", folder, error);
}
