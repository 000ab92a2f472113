// Install run against xcopy: both copy the same generated payload (2,000
// files in 20 folders, about 200 MB) into fresh folders of one prefix, in
// alternating runs; the ratio of the median times is reported.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "framework/Handles.h"
#include "install/InstallRun.h"

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr DWORD kFileBytes = 100 * 1024;

std::string TempRoot() {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  return std::string(temp) + "tsl-install-bench";
}

bool WriteFileOfSize(const std::string& path, const std::vector<char>& content) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
         written == content.size();
}

// The setup folder: 20 subfolders of 100 files, and a payload list that
// makes each subfolder and copies its files.
bool MakePayload(const std::string& setupDir) {
  CreateDirectoryA(setupDir.c_str(), nullptr);
  std::vector<char> content(kFileBytes);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  // The first plain record makes the install folder, as a package's main
  // program does; the folders' records follow.
  if (!WriteFileOfSize(setupDir + "\\readme.txt", content)) return false;
  std::string list = "File Copy: readme.txt\r\n";
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = "part" + std::to_string(folder);
    CreateDirectoryA((setupDir + "\\" + name).c_str(), nullptr);
    for (int file = 0; file < kFilesPerFolder; ++file)
      if (!WriteFileOfSize(setupDir + "\\" + name + "\\file" + std::to_string(file) + ".bin", content)) return false;
    list += "Make Dir: " + name + "\r\nFile Copy: " + name + "\\*.bin\r\n";
  }
  return WriteFileOfSize(setupDir + "\\TslUnInst.log", std::vector<char>(list.begin(), list.end()));
}

void DeleteTree(const std::string& dir) {
  std::string command = "cmd.exe /c rmdir /s /q \"" + dir + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &info)) {
    UniqueHandle process(info.hProcess), thread(info.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
  }
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double TimeInstallRun(const std::string& setupDir, const std::string& installDir) {
  // The shortcuts need the thread in an apartment, as setup holds one.
  const CComApartment apartment;
  CSetupSettings settings;
  settings.m_strSourceDir = setupDir.c_str();
  settings.m_strInstallDir = installDir.c_str();
  settings.m_strGroupName = "Tessaly Bench";
  settings.m_bFreshInstall = 1;
  settings.m_bDesktopIcon = 0;
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  const InstallOutcome outcome = RunInstall(settings);
  QueryPerformanceCounter(&end);
  if (!outcome.m_bAllPlaced) std::printf("warning: install run did not place every file\n");
  return Seconds(start, end);
}

double TimeXcopy(const std::string& setupDir, const std::string& targetDir) {
  std::string command = "xcopy.exe /E /I /Q /Y \"" + setupDir + "\" \"" + targetDir + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &info))
    return -1;
  UniqueHandle process(info.hProcess), thread(info.hThread);
  WaitForSingleObject(process.Get(), INFINITE);
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string root = TempRoot();
  DeleteTree(root);
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string setupDir = root + "\\setup";
  if (!MakePayload(setupDir)) {
    std::printf("could not generate the payload\n");
    return 1;
  }
  std::printf("payload: %d files in %d folders, %.0f MB\n", kFolders * kFilesPerFolder, kFolders,
              kFolders * kFilesPerFolder * (kFileBytes / 1048576.0));

  std::vector<double> installTimes, xcopyTimes;
  for (int run = 0; run < runs; ++run) {
    const std::string installDir = root + "\\installed" + std::to_string(run);
    const std::string copyDir = root + "\\copied" + std::to_string(run);
    // Alternate which goes first, so that neither always meets a warmer cache.
    if (run % 2 == 0) {
      installTimes.push_back(TimeInstallRun(setupDir, installDir));
      xcopyTimes.push_back(TimeXcopy(setupDir, copyDir));
    } else {
      xcopyTimes.push_back(TimeXcopy(setupDir, copyDir));
      installTimes.push_back(TimeInstallRun(setupDir, installDir));
    }
    std::printf("run %d: install run %.3f s, xcopy /E %.3f s\n", run + 1, installTimes.back(), xcopyTimes.back());
    DeleteTree(installDir);
    DeleteTree(copyDir);
  }
  const double install = Median(installTimes), xcopy = Median(xcopyTimes);
  std::printf("median: install run %.3f s, xcopy /E %.3f s, ratio %.3f (goal: at most 1.05)\n", install, xcopy,
              install / xcopy);
  DeleteTree(root);
  return 0;
}
