/*
 * Renames a file to its new name, then replaces the access list it brought along with the one its
 * new folder passes on. Windows works that list out for the first file in a folder; it is read
 * back and cached with the folder's name, and later files there get the cached bytes.
 */
#include "install/FileMover.h"

#include <aclapi.h>

namespace {

CString FolderOf(const char* path) {
  const CString text(path);
  const int cut = text.ReverseFind('\\') > text.ReverseFind('/') ? text.ReverseFind('\\') : text.ReverseFind('/');
  return text.Left(cut + 1);
}

// An empty, unprotected list of its own has Windows give the file what its
// folder passes on.
bool InheritFromFolder(const char* path) {
  ACL empty;
  if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return false;
  const DWORD result = SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, &empty, nullptr);
  // The call returns its error instead of setting it, and Move reads it through GetLastError.
  SetLastError(result);
  return result == ERROR_SUCCESS;
}

// The file's access list as a self-relative descriptor; empty when it
// cannot be read.
std::vector<BYTE> ReadAccessList(const char* path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoA(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return {};
  const BYTE* bytes = static_cast<const BYTE*>(descriptor);
  std::vector<BYTE> copy(bytes, bytes + GetSecurityDescriptorLength(descriptor));
  LocalFree(descriptor);
  return copy;
}

}  // namespace

bool CFileMover::Move(const char* source, const char* to, bool bReplace) {
  if (!MoveFileExA(source, to, bReplace ? MOVEFILE_REPLACE_EXISTING : 0)) return false;
  if (TakeInheritedPermissions(to)) return true;
  const DWORD error = GetLastError();
  // Without the replace flag this fails if the source name is taken again; the file is then
  // deleted rather than left with the wrong permissions.
  if (!MoveFileExA(to, source, 0)) DeleteFileA(to);
  SetLastError(error);
  return false;
}

bool CFileMover::TakeInheritedPermissions(const char* path) {
  const CString folder = FolderOf(path);
  if (!m_descriptor.empty() && folder.CompareNoCase(m_strFolder) == 0)
    return SetFileSecurityA(path, DACL_SECURITY_INFORMATION, m_descriptor.data()) != FALSE;
  if (!InheritFromFolder(path)) return false;
  // An empty result is no failure: the next file simply has Windows work the list out again.
  m_descriptor = ReadAccessList(path);
  m_strFolder = folder;
  return true;
}
