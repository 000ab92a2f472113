#include "uninstall/RemovalCopy.h"

#include <windows.h>
#include <sddl.h>

#include <cstring>

#include "core/SetupLog.h"
#include "uninstall/RemovalPaths.h"

namespace {

RemovalCopyHook g_hook = nullptr;

// Protected ("P"): nothing of the temporary folder's permissions is
// inherited; the copy takes these.
const char kAdministratorsOnly[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
constexpr int kFolderTries = 16;

// Any folder that another made first is passed over (CreateDirectory fails
// on a taken name), so the name need only be new, not secret.
CString NewFolderName(int attempt) {
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  CString name;
  name.Format("%s%08lx%08lx", kRemovalCopyFolderPrefix,
              static_cast<unsigned long>(GetCurrentProcessId() * 2654435761u + static_cast<DWORD>(attempt)),
              static_cast<unsigned long>(counter.LowPart ^ GetTickCount()));
  return name;
}

bool GetWindowsTemporaryFolder(CString& folder) {
  char windows[kPathBufferSize] = "";
  // The system's folder, also in a terminal server session.
  const UINT length = GetSystemWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length >= sizeof windows) return false;
  folder = CString(windows);
  if (folder.Right(1) != "\\") folder += "\\";
  folder += "Temp";
  return true;
}

bool GetUserTemporaryFolder(CString& folder) {
  char path[kPathBufferSize] = "";
  const DWORD length = GetTempPathA(sizeof path, path);
  if (length == 0 || length >= sizeof path) return false;
  folder = path;
  return true;
}

struct DescriptorTraits {
  static PSECURITY_DESCRIPTOR Invalid() { return nullptr; }
  static void Close(PSECURITY_DESCRIPTOR descriptor) { LocalFree(descriptor); }
};
using UniqueDescriptor = UniqueResource<PSECURITY_DESCRIPTOR, DescriptorTraits>;

// Whether the held copy holds the program's bytes: it was written by name,
// so it is read back through the handle that now keeps it as it is.
bool HoldsSameBytes(const CString& programPath, HANDLE copy) {
  const UniqueFile program(
      CreateFileA(programPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!program || SetFilePointer(copy, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  char ours[4096], theirs[4096];
  for (;;) {
    DWORD read = 0, readCopy = 0;
    if (!ReadFile(program.Get(), ours, sizeof ours, &read, nullptr) ||
        !ReadFile(copy, theirs, sizeof theirs, &readCopy, nullptr) || read != readCopy)
      return false;
    if (read == 0) return true;
    if (memcmp(ours, theirs, read) != 0) return false;
  }
}

}  // namespace

void SetRemovalCopyHook(RemovalCopyHook hook) { g_hook = hook; }

void RunRemovalCopyHook(const char* copyPath) {
  if (g_hook != nullptr) g_hook(copyPath);
}

CRemovalCopy::~CRemovalCopy() {
  if (m_bStarted) return;
  m_file.Reset();
  if (!m_strPath.IsEmpty()) DeleteFileA(m_strPath);
  m_folder.Reset();
  if (!m_strFolder.IsEmpty()) RemoveDirectoryA(m_strFolder);
}

bool CRemovalCopy::MakeOwnFolder() {
  CString parent;
  if (!GetWindowsTemporaryFolder(parent)) {
    ReportFailure("make the copy's folder", "", GetLastError());
    return false;
  }
  UniqueDescriptor descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAdministratorsOnly, SDDL_REVISION_1, descriptor.Receive(),
                                                            nullptr)) {
    descriptor.Reset();
    ReportFailure("make the copy's folder", parent, GetLastError());
    return false;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  for (int attempt = 0; attempt < kFolderTries; ++attempt) {
    const CString folder = parent + "\\" + NewFolderName(attempt);
    if (!CreateDirectoryA(folder, &attributes)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      ReportFailure("make the copy's folder", folder, GetLastError());
      return false;
    }
    m_strFolder = folder;
    // Held without delete sharing: it can be neither renamed nor removed.
    m_folder.Reset(CreateFileA(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!m_folder || !GetFileInformationByHandle(m_folder.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ReportFailure("make the copy's folder", folder, GetLastError());
      return false;
    }
    return true;
  }
  ReportFailure("make the copy's folder", parent, ERROR_ALREADY_EXISTS);
  return false;
}

bool CRemovalCopy::Make(const CString& programPath, bool elevated) {
  CString folder;
  if (elevated) {
    if (!MakeOwnFolder()) return false;
    folder = m_strFolder;
  } else if (!GetUserTemporaryFolder(folder)) {
    ReportFailure("find the temporary folder", "TEMP", GetLastError());
    return false;
  }
  m_strParent = folder;
  char path[kPathBufferSize] = "";
  if (GetTempFileNameA(folder, "uni", 0, path) == 0) {
    ReportFailure("make a temporary file", folder, GetLastError());
    return false;
  }
  m_strPath = path;
  if (!CopyFileA(programPath, m_strPath, FALSE)) {
    ReportFailure("copy the uninstaller", m_strPath, GetLastError());
    return false;
  }
  if (!elevated) return true;
  // Starting it needs only read sharing: nothing can write, rename or
  // delete it while it is held.
  m_file.Reset(CreateFileA(m_strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!m_file) {
    ReportFailure("hold the temporary copy", m_strPath, GetLastError());
    return false;
  }
  if (!HoldsSameBytes(programPath, m_file.Get())) {
    ReportFailure("hold the temporary copy", m_strPath, ERROR_FILE_INVALID);
    return false;
  }
  return true;
}

void CRemovalCopy::Started() {
  m_bStarted = true;
  m_file.Reset();
  m_folder.Reset();
}
