#include "uninstall/ProfileFolders.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "core/FullPath.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "framework/Handles.h"
#include "uninstall/ForeignFolderRules.h"
#include "uninstall/RemovalPaths.h"

namespace {

const char kProfileListKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
const char kProfileImagePath[] = "ProfileImagePath";
constexpr DWORD kValueBufferBytes = 512;

LinkAnswer g_pfnLinkAnswer = nullptr;

// A drive that this machine holds; a mapped share would make the elevated
// process authenticate to a host that the user chose.
bool IsLocalDrive(const CString& path) {
  const CString root = path.Left(3);
  const UINT type = GetDriveTypeA(root);
  return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK;
}

bool IsPlainFolder(const char* path) {
  return FolderExists(path) && !IsLinkOrJunction(path);
}

// ProfileList is the operating system's: read in its own view on 64-bit
// Windows (the flag is ignored on 32-bit Windows).
bool ReadProfileImagePath(const char* sid, CString& path) {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CString(kProfileListKey) + sid, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    key.Receive()) != ERROR_SUCCESS)
    return false;
  char value[kValueBufferBytes] = "";
  DWORD type = 0;
  DWORD size = sizeof value - 1;  // room for a terminator the value may lack
  if (RegQueryValueExA(key.Get(), kProfileImagePath, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  value[size] = '\0';
  if (type == REG_SZ) {
    path = value;
    return true;
  }
  char expanded[kPathBufferSize] = "";
  const DWORD length = ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
  if (length == 0 || length > sizeof expanded) return false;
  path = expanded;
  return true;
}

}  // namespace

bool GetOwnUserSid(CString& sid) {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return false;
  char* text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return false;
  sid = text;
  LocalFree(text);
  return true;
}

bool ReadProfileFolder(const char* sid, CString& profileFolder) {
  if (sid == nullptr || *sid == '\0' || CString(sid).Find('\\') >= 0) return false;
  CString recorded, full;
  if (!ReadProfileImagePath(sid, recorded) || !IsPlainDrivePath(recorded) || !GetFullPath(recorded, full) ||
      !IsPlainDrivePath(full))
    return false;
  if (full.EndsWith('\\')) full = full.Left(full.GetLength() - 1);
  // A drive's root would make the whole drive the user's.
  if (full.GetLength() <= 3 || !IsLocalDrive(full)) return false;
  profileFolder = full;
  return true;
}

bool IsLinkOrJunction(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  const bool reparsePoint = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return reparsePoint || (g_pfnLinkAnswer != nullptr && g_pfnLinkAnswer(path));
}

void SetLinkAnswer(LinkAnswer answer) { g_pfnLinkAnswer = answer; }

bool AcceptForeignFolder(const CString& profileFolder, const char* value, const char* below, CString& folder) {
  if (profileFolder.IsEmpty() || !IsPlainDrivePath(value)) return false;
  const CString wanted = below != nullptr ? JoinPath(value, below) : CString(value);
  CString full;
  if (!GetFullPath(wanted, full) || !IsPlainDrivePath(full)) return false;
  if (full.EndsWith('\\')) full = full.Left(full.GetLength() - 1);
  const CString inside = profileFolder + "\\";
  if (full.GetLength() <= inside.GetLength() || !StartsWithNoCase(full, inside)) return false;
  // Spelt as the profile folder is, so that the walk below starts there.
  const CString candidate = profileFolder + full.Mid(profileFolder.GetLength());
  for (const CString& step : ListFoldersDownTo(profileFolder, candidate))
    if (!IsPlainFolder(step)) return false;
  folder = candidate;
  return true;
}
