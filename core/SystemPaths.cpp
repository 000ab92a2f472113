#include "core/SystemPaths.h"

#include <windows.h>
#include <shlobj.h>

#include "core/OwnPath.h"
#include "core/ProgramFilesDir.h"
#include "core/Registry.h"
#include "framework/SystemLibrary.h"

CString GetModuleDir() {
  CString full;
  if (!GetOwnProgramPath(full)) return CString();
  const int lastBackslash = full.ReverseFind('\\');
  return lastBackslash >= 0 ? full.Left(lastBackslash) : CString();
}

CString GetProgramFilesDir() {
  const CString registered =
      ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  char windowsDir[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(windowsDir, sizeof windowsDir);
  if (length >= sizeof windowsDir) windowsDir[0] = '\0';  // too long: the call filled nothing
  return ChooseProgramFilesDir(registered, windowsDir);
}

namespace {

// {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}, Windows 7 on.
// KF_FLAG_DONT_VERIFY, which the headers of the Windows we build for leave
// out: the path of a folder that does not exist yet. Nothing is made before
// the install run, which makes the install folder with its parents.
constexpr DWORD kKnownFolderDontVerify = 0x00004000;
const GUID kUserProgramFilesId = {0x5cd7aee2, 0x2219, 0x4a67, {0xb8, 0x5d, 0x6c, 0x9c, 0xe1, 0x56, 0x60, 0xcb}};

// A name that the code page cannot spell whole would name another folder.
CString SpellInCodePage(const wchar_t* wide) {
  char buffer[MAX_PATH] = "";
  BOOL lossy = FALSE;
  const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, buffer, sizeof buffer, nullptr, &lossy);
  if (bytes <= 0 || lossy) return CString();
  return buffer;
}

// Resolved at run time: Windows before Vista lacks the call.
CString ReadUserProgramFilesFolder() {
  using GetKnownFolderPathFn = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
  const CSystemLibrary shell("shell32.dll");
  const auto getKnownFolderPath = shell.GetEntry<GetKnownFolderPathFn>("SHGetKnownFolderPath");
  if (getKnownFolderPath == nullptr) return CString();
  PWSTR wide = nullptr;
  const HRESULT found = getKnownFolderPath(kUserProgramFilesId, kKnownFolderDontVerify, nullptr, &wide);
  const CString folder = SUCCEEDED(found) && wide != nullptr ? SpellInCodePage(wide) : CString();
  CoTaskMemFree(wide);
  return folder;
}

CString ReadLocalAppDataFolder() {
  char buffer[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, buffer)))
    return CString();
  return CString(buffer).Find('?') >= 0 ? CString() : CString(buffer);
}

}  // namespace

CString GetUserProgramsDir() {
  const CString known = ReadUserProgramFilesFolder();
  return ChooseUserProgramsDir(known, known.IsEmpty() ? ReadLocalAppDataFolder() : CString());
}
