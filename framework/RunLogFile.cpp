#include "framework/RunLogFile.h"

#include <aclapi.h>

#include <cstdint>
#include <vector>

namespace {

// Appending, and what the checks read: attributes, the owner.
constexpr DWORD kLogAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
// A link at the name is opened as itself, never followed.
constexpr DWORD kLogFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
// Something may appear at the name between the two opens; a name that
// keeps changing is refused.
constexpr int kOpenTries = 3;

// Vista and later; the headers of this build stop short of them.
using GetFinalPathNameByHandleFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using SetFileInformationByHandleFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
constexpr int kFileDispositionInfo = 4;
struct FileDispositionInfo {
  BOOLEAN m_bDeleteFile;
};

template <class Function>
Function KernelEntry(const char* name) {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // The lookup's generic FARPROC becomes the entry's real type.
  return kernel != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                           : nullptr;
}

struct SidTraits {
  static PSID Invalid() { return nullptr; }
  static void Close(PSID sid) { FreeSid(sid); }
};
using UniqueSid = UniqueResource<PSID, SidTraits>;

UniqueSid WellKnownSid(DWORD first, DWORD second, BYTE count) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  UniqueSid sid;
  if (!AllocateAndInitializeSid(&nt, count, first, second, 0, 0, 0, 0, 0, 0, sid.Receive())) sid.Reset();
  return sid;
}

bool IsOwnUser(PSID owner) {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
  // A TOKEN_USER and the largest SID there is.
  union {
    TOKEN_USER user;
    unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } buffer;
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, &buffer, sizeof buffer, &size)) return false;
  return EqualSid(owner, buffer.user.User.Sid) != FALSE;
}

// The user who runs this, SYSTEM, or the Administrators group (an
// elevated administrator's files may carry the group as their owner).
bool IsTrustedOwner(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  const UniqueSid system = WellKnownSid(SECURITY_LOCAL_SYSTEM_RID, 0, 1);
  const UniqueSid administrators = WellKnownSid(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2);
  const bool trusted = owner != nullptr && (IsOwnUser(owner) || (system && EqualSid(owner, system.Get())) ||
                                            (administrators && EqualSid(owner, administrators.Get())));
  LocalFree(descriptor);
  return trusted;
}

std::vector<wchar_t> LongFullPath(const wchar_t* path) {
  std::vector<wchar_t> full(32768);
  DWORD length = GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::vector<wchar_t>();
  std::vector<wchar_t> longer(32768);
  length = GetLongPathNameW(full.data(), longer.data(), static_cast<DWORD>(longer.size()));
  return length != 0 && length < longer.size() ? longer : full;
}

// "\\?\C:\x" as "C:\x", "\\?\UNC\host\share\x" as "\\host\share\x".
const wchar_t* WithoutLongPrefix(std::vector<wchar_t>& path) {
  wchar_t* text = path.data();
  if (wcsncmp(text, L"\\\\?\\UNC\\", 8) == 0) {
    text += 6;
    text[0] = L'\\';
    return text;
  }
  return wcsncmp(text, L"\\\\?\\", 4) == 0 ? text + 4 : text;
}

// Whether the file's own path is the name it was opened by: a link in any
// of its folders (a junction, a mount point leading into the object
// manager) leads to another. Windows before Vista cannot tell: there only
// the file itself is looked at.
bool LiesAtItsName(HANDLE file, const wchar_t* path) {
  const auto finalPath = KernelEntry<GetFinalPathNameByHandleFn>("GetFinalPathNameByHandleW");
  if (finalPath == nullptr) return true;
  std::vector<wchar_t> actual(32768);
  const DWORD length = finalPath(file, actual.data(), static_cast<DWORD>(actual.size()), 0);
  if (length == 0 || length >= actual.size()) return false;
  std::vector<wchar_t> named = LongFullPath(path);
  return !named.empty() && lstrcmpiW(WithoutLongPrefix(actual), named.data()) == 0;
}

RunLogRefusal CheckLogFile(HANDLE file, const wchar_t* path, bool elevated) {
  if (GetFileType(file) != FILE_TYPE_DISK) return RunLogRefusal::kNotAFile;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(file, &info)) return RunLogRefusal::kCannotOpen;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return RunLogRefusal::kNotAFile;
  if (!elevated) return RunLogRefusal::kNone;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return RunLogRefusal::kLink;
  if (info.nNumberOfLinks != 1) return RunLogRefusal::kSecondName;
  if (!LiesAtItsName(file, path)) return RunLogRefusal::kLink;
  if (!IsTrustedOwner(file)) return RunLogRefusal::kForeignOwner;
  return RunLogRefusal::kNone;
}

// A file this run made at a place it then refused goes again, through the
// handle that made it: by name it could be another file by now.
void DeleteMadeFile(HANDLE file) {
  const auto setInformation = KernelEntry<SetFileInformationByHandleFn>("SetFileInformationByHandle");
  FileDispositionInfo disposition = {TRUE};
  if (setInformation != nullptr) setInformation(file, kFileDispositionInfo, &disposition, sizeof disposition);
}

UniqueFile Refuse(RunLogRefusal reason, RunLogRefusal* refusal) {
  if (refusal != nullptr) *refusal = reason;
  return UniqueFile();
}

UniqueFile OpenElevated(const wchar_t* path, RunLogRefusal* refusal) {
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    UniqueFile file(CreateFileW(path, kLogAccess, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kLogFlags, nullptr));
    if (file) {
      const RunLogRefusal reason = CheckLogFile(file.Get(), path, true);
      if (reason != RunLogRefusal::kNone) return Refuse(reason, refusal);
      if (refusal != nullptr) *refusal = reason;
      return file;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return Refuse(RunLogRefusal::kCannotOpen, refusal);
    // Never OPEN_ALWAYS: a link to a missing name would make the file
    // wherever the link leads.
    UniqueFile made(CreateFileW(path, kLogAccess | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, kLogFlags, nullptr));
    if (!made) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return Refuse(RunLogRefusal::kCannotOpen, refusal);
    }
    const RunLogRefusal reason = CheckLogFile(made.Get(), path, true);
    if (reason != RunLogRefusal::kNone) {
      DeleteMadeFile(made.Get());
      return Refuse(reason, refusal);
    }
    // Held with delete access, the file would keep every reader out that
    // does not share deletion: it is opened again as any existing log is.
  }
  SetLastError(ERROR_FILE_EXISTS);
  return Refuse(RunLogRefusal::kCannotOpen, refusal);
}

}  // namespace

UniqueFile OpenRunLogFile(const wchar_t* path, bool elevated, RunLogRefusal* refusal) {
  if (elevated) return OpenElevated(path, refusal);
  UniqueFile file(CreateFileW(path, kLogAccess, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return Refuse(RunLogRefusal::kCannotOpen, refusal);
  const RunLogRefusal reason = CheckLogFile(file.Get(), path, false);
  if (reason != RunLogRefusal::kNone) return Refuse(reason, refusal);
  if (refusal != nullptr) *refusal = reason;
  return file;
}

namespace {

bool SameFile(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION a = {}, b = {};
  return GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(other, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

HANDLE HandleNamedInEnvironment() {
  wchar_t text[32] = L"";
  const DWORD length = GetEnvironmentVariableW(kRunLogHandleVariable, text, 32);
  if (length == 0 || length >= 32) return nullptr;
  std::uintptr_t value = 0;
  for (const wchar_t* digit = text; *digit != L'\0'; ++digit) {
    if (*digit < L'0' || *digit > L'9' || value > (UINTPTR_MAX - 9) / 10) return nullptr;
    value = value * 10 + static_cast<std::uintptr_t>(*digit - L'0');
  }
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace

UniqueFile TakeHandedOnRunLog(const wchar_t* path, bool elevated) {
  HANDLE offered = HandleNamedInEnvironment();
  SetEnvironmentVariableW(kRunLogHandleVariable, nullptr);
  if (offered == nullptr || offered == INVALID_HANDLE_VALUE) return UniqueFile();
  // The number may name any handle of this process, or none: only a file
  // that is the one at `path`, and passes the checks, is taken over.
  if (GetFileType(offered) != FILE_TYPE_DISK) return UniqueFile();
  const UniqueFile atName(CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
  if (!atName || !SameFile(offered, atName.Get())) return UniqueFile();
  if (CheckLogFile(offered, path, elevated) != RunLogRefusal::kNone) return UniqueFile();
  SetHandleInformation(offered, HANDLE_FLAG_INHERIT, 0);
  return UniqueFile(offered);
}

bool HandOnRunLog(HANDLE file) {
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return false;
  if (!SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return false;
  wchar_t text[32];
  int at = 31;
  text[at] = L'\0';
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(file);
  do {
    text[--at] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0 && at > 0);
  return SetEnvironmentVariableW(kRunLogHandleVariable, text + at) != FALSE;
}

void EndRunLogHandOn(HANDLE file) {
  SetEnvironmentVariableW(kRunLogHandleVariable, nullptr);
  if (file != nullptr && file != INVALID_HANDLE_VALUE) SetHandleInformation(file, HANDLE_FLAG_INHERIT, 0);
}
