// Stands in for an installed uninstaller that is slow to end after it has
// handed over: installed as "TslUnInst.exe", it starts the temporary copy
// given as its first argument with "-delself", its own path and "-s", as the
// real one does, and then lingers for the milliseconds of its second argument.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  char ownPath[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, ownPath, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 3;
  std::string commandLine = std::string("\"") + argv[1] + "\" -delself \"" + ownPath + "\" -s";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return 4;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  return 0;
}
