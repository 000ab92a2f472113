// file_version_probe.exe <path> [32]: the file version of a program as
// Windows reads it (GetFileVersionInfo), printed as "version=a.b.c.d", or
// "missing". The path may hold environment variables; with "32" it is read
// as a 32-bit program's detection rule on 64-bit Windows reads it: the
// 64-bit "%ProgramFiles%" stands for the 32-bit Program Files folder.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string path = argv[1];
  const std::string programFiles = "%ProgramFiles%";
  if (argc > 2 && std::string(argv[2]) == "32" && path.compare(0, programFiles.size(), programFiles) == 0)
    path.replace(0, programFiles.size(), "%ProgramFiles(x86)%");
  char expanded[MAX_PATH];
  const DWORD length = ExpandEnvironmentStringsA(path.c_str(), expanded, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return 2;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(expanded, &ignored);
  std::vector<char> block(size);
  void* value = nullptr;
  UINT valueLength = 0;
  if (size == 0 || !GetFileVersionInfoA(expanded, 0, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", &value, &valueLength) || valueLength < sizeof(VS_FIXEDFILEINFO)) {
    std::printf("missing %s\n", expanded);
    return 1;
  }
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::printf("version=%u.%u.%u.%u\n", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
              HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return 0;
}
