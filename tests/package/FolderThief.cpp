// Plays an unelevated program of the same user against the package: it
// watches the user's temporary folder, and each unpack folder that appears
// it tries to rename away and replace with a folder of its own (holding
// "planted.txt"), over and over, until the file `stop` exists (the
// stand-in setup's record) or `seconds` have passed. It writes "ready"
// once it watches, then on ending one line:
//   attempts=N renamed=M planted=P
// A rename from the Linux side would ignore Windows' share modes: this one
// goes through the same Wine server as the package.
// Usage: folder_thief.exe <ready file> <stop file> <result file> <seconds>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

bool IsUnpackFolderName(const std::wstring& name) {
  if (name.size() != 19 || name.compare(0, 3, L"tsl") != 0) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (!iswxdigit(name[i])) return false;
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const std::wstring ready = argv[1], stop = argv[2], result = argv[3];
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(_wtoi(argv[4])) * 1000;
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return 2;
  const std::wstring temp(buffer, length);
  WriteText(ready, "ready");
  unsigned long attempts = 0, renamed = 0, planted = 0;
  while (!Exists(stop) && static_cast<LONG>(GetTickCount() - deadline) < 0) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((temp + L"tsl*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring name = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsUnpackFolderName(name)) continue;
      const std::wstring folder = temp + name;
      ++attempts;
      if (!MoveFileExW(folder.c_str(), (temp + L"stolen-" + name).c_str(), 0)) continue;
      ++renamed;
      // The package would now unpack into, check and start from this one.
      if (CreateDirectoryW(folder.c_str(), nullptr)) {
        WriteText(folder + L"\\planted.txt", "planted");
        ++planted;
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  char line[96];
  std::snprintf(line, sizeof line, "attempts=%lu renamed=%lu planted=%lu\r\n", attempts, renamed, planted);
  WriteText(result, line);
  return 0;
}
