// Packed as setup.exe, it appends to the file that TSL_SFX_RECORD names
// how the package started it: its folder, current folder, "sfxname", the
// current folder's DACL as SDDL, each argument as the runtime split it, and the
// files of its current folder (its folder, as the package starts it), and
// what the handle named by TSL_PACKAGE_FOLDER_HANDLE is in this process:
// "own folder" when it is a directory handle of the folder it runs from.
// It ends with the status that an argument "status=N" gives, else 0.
#include <windows.h>
#include <sddl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void ListFiles(const std::string& folder, const std::string& prefix, std::string* text) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder + "\\" + name, prefix + name + "\\", text);
    else
      *text += "file=" + prefix + name + "\r\n";
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// Its own folder by its wide path: an ANSI one may have "?" for letters.
std::wstring OwnFolder() {
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  if (length == 0 || length >= 32768) return std::wstring();
  std::wstring folder(path, length);
  return folder.substr(0, folder.rfind(L'\\'));
}

std::string PackageFolderHandle() {
  char value[32];
  const DWORD length = GetEnvironmentVariableA("TSL_PACKAGE_FOLDER_HANDLE", value, sizeof value);
  if (length == 0 || length >= sizeof value) return "(unset)";
  char* end = nullptr;
  const unsigned long long number = std::strtoull(value, &end, 10);
  if (end == value || *end != '\0') return std::string("not a number: ") + value;
  const HANDLE handed = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(number));
  BY_HANDLE_FILE_INFORMATION handedInfo, ownInfo;
  if (!GetFileInformationByHandle(handed, &handedInfo)) return "no open handle";
  if (!(handedInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return "not a folder";
  HANDLE own = CreateFileW(OwnFolder().c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (own == INVALID_HANDLE_VALUE) return "own folder unreadable";
  const BOOL read = GetFileInformationByHandle(own, &ownInfo);
  CloseHandle(own);
  if (!read) return "own folder unreadable";
  const bool same = handedInfo.dwVolumeSerialNumber == ownInfo.dwVolumeSerialNumber &&
                    handedInfo.nFileIndexHigh == ownInfo.nFileIndexHigh && handedInfo.nFileIndexLow == ownInfo.nFileIndexLow;
  return same ? "own folder" : "another folder";
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char buffer[32768];
  std::string text;
  GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  std::string folder = buffer;
  folder.erase(folder.rfind('\\'));
  text += "folder=" + folder + "\r\n";
  GetCurrentDirectoryA(sizeof buffer, buffer);
  const std::string current = buffer;
  std::string dacl = "(unreadable)";
  DWORD needed = 0;
  GetFileSecurityA(current.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::string descriptor(needed, '\0');
  char* sddl = nullptr;
  if (needed > 0 && GetFileSecurityA(current.c_str(), DACL_SECURITY_INFORMATION, &descriptor[0], needed, &needed) &&
      ConvertSecurityDescriptorToStringSecurityDescriptorA(&descriptor[0], SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &sddl, nullptr)) {
    dacl = sddl;
    LocalFree(sddl);
  }
  text += "dacl=" + dacl + "\r\n";
  text += "cwd=" + current + "\r\n";
  const DWORD length = GetEnvironmentVariableA("sfxname", buffer, sizeof buffer);
  text += std::string("sfxname=") + (length > 0 && length < sizeof buffer ? buffer : "(unset)") + "\r\n";
  int status = 0;
  for (int i = 1; i < __argc; ++i) {
    text += std::string("arg=") + __argv[i] + "\r\n";
    if (std::strncmp(__argv[i], "status=", 7) == 0) status = std::atoi(__argv[i] + 7);
  }
  text += "package_folder_handle=" + PackageFolderHandle() + "\r\n";
  ListFiles(current, "", &text);
  if (GetEnvironmentVariableA("TSL_SFX_RECORD", buffer, sizeof buffer) > 0) {
    HANDLE file = CreateFileA(buffer, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  return status;
}
