// Whole processes side by side, as a customer's machine runs them: the
// silent setup against a silent NSIS installer of the same files and against
// xcopy /E; the silent uninstall against NSIS's uninstaller, each timed until
// the installation folder is gone; the uninstall of 10,000 log records
// against 1,000; the start of the wizard against a program that only shows a
// message box; and the peak memory of each. Runs alternate, and each figure
// is the median and range of the runs.
//
//   process_bench.exe payload <setup folder> <setup.exe> <TslyCap6.exe> [files per folder]
//   process_bench.exe run <runs> <setup folder> <nsis installer> <bare program> <work folder>
//   process_bench.exe package <runs> <work folder> <our package> <NSIS LZMA installer> <NSIS zlib installer>
//   process_bench.exe setups <runs> <work folder> <nsis installer> <setup folder>...
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr DWORD kFileBytes = 100 * 1024;
constexpr DWORD kGoneTimeoutMs = 300000;

// ------------------------------------------------------------ files

bool WriteBytes(const std::string& path, const std::vector<char>& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                  written == content.size();
  CloseHandle(file);
  return ok;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<char>(text.begin(), text.end()));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// ------------------------------------------------------------ processes

struct Finished {
  double seconds = 0;
  SIZE_T peakBytes = 0;
  DWORD exitCode = 0;
};

// What the measured programs print is not the benchmark's output.
HANDLE NullDevice() {
  static HANDLE device = [] {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    return CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return device;
}

HANDLE StartProcess(const std::string& commandLine, DWORD* processId = nullptr) {
  std::string line = commandLine;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = NullDevice();
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    std::fprintf(stderr, "cannot start: %s (error %lu)\n", commandLine.c_str(), GetLastError());
    std::exit(2);
  }
  CloseHandle(info.hThread);
  if (processId) *processId = info.dwProcessId;
  return info.hProcess;
}

double Seconds(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

SIZE_T PeakOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

// Until the process has ended, and then until `done` holds.
Finished RunUntil(const std::string& commandLine, const std::function<bool()>& done = nullptr) {
  Finished result;
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  HANDLE process = StartProcess(commandLine);
  // Asked while it runs: Wine forgets an ended process's figures at once,
  // so a question after the end measures nothing.
  const DWORD began = GetTickCount();
  while (WaitForSingleObject(process, 2) == WAIT_TIMEOUT && GetTickCount() - began < kGoneTimeoutMs)
    result.peakBytes = std::max(result.peakBytes, PeakOf(process));
  result.peakBytes = std::max(result.peakBytes, PeakOf(process));
  if (done) {
    const DWORD ended = GetTickCount();
    while (!done() && GetTickCount() - ended < kGoneTimeoutMs) Sleep(2);
  }
  result.seconds = Seconds(start);
  GetExitCodeProcess(process, &result.exitCode);
  CloseHandle(process);
  return result;
}

struct WindowSearch {
  DWORD processId;
  bool found;
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (owner == search->processId && IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// From the start of the process to its first visible dialog window; the
// process is ended then.
Finished TimeToFirstWindow(const std::string& commandLine) {
  Finished result;
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  DWORD processId = 0;
  HANDLE process = StartProcess(commandLine, &processId);
  WindowSearch search = {processId, false};
  const DWORD began = GetTickCount();
  while (!search.found && GetTickCount() - began < kGoneTimeoutMs) {
    EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(1);
  }
  result.seconds = Seconds(start);
  result.peakBytes = PeakOf(process);
  TerminateProcess(process, 0);
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
  if (!search.found) std::fprintf(stderr, "no window from: %s\n", commandLine.c_str());
  return result;
}

void RemoveTree(const std::string& dir) {
  if (!Exists(dir)) return;
  RunUntil("cmd.exe /c rmdir /s /q \"" + dir + "\"");
}

// What an installation leaves in the registry and the shell folders, so that
// every setup run is a first installation.
void ForgetInstallation() {
  for (const char* key : {"SOFTWARE\\Corvantis", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6",
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe",
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6 NSIS"})
    RunUntil(std::string("reg.exe delete \"HKLM\\") + key + "\" /f /reg:32");
}

// ------------------------------------------------------------ payload

// The setup folder: setup.exe, the stand-in application, a read-me, 20
// subfolders of filesPerFolder files of 100 KB (100 for the benchmark), and
// the payload list naming them.
int MakePayload(const std::string& setupDir, const std::string& setupExe, const std::string& application,
                int filesPerFolder) {
  CreateDirectoryA(setupDir.c_str(), nullptr);
  if (!CopyFileA(setupExe.c_str(), (setupDir + "\\setup.exe").c_str(), FALSE) ||
      !CopyFileA(application.c_str(), (setupDir + "\\TslyCap6.exe").c_str(), FALSE))
    return 2;
  std::vector<char> content(kFileBytes);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  if (!WriteText(setupDir + "\\readme.txt", "Tessaly 6 read me.\r\n")) return 2;
  std::string list = "File Copy: TslyCap6.exe\r\nFile Copy: setup.exe > TslUnInst.exe\r\nFile Copy: readme.txt\r\n";
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string name = "part" + std::to_string(folder);
    CreateDirectoryA((setupDir + "\\" + name).c_str(), nullptr);
    for (int file = 0; file < filesPerFolder; ++file)
      if (!WriteBytes(setupDir + "\\" + name + "\\file" + std::to_string(file) + ".bin", content)) return 2;
    list += "Make Dir: " + name + "\r\nFile Copy: " + name + "\\*.bin\r\n";
  }
  return WriteText(setupDir + "\\TslUnInst.log", list) ? 0 : 2;
}

// An installation of `records` one-byte files named by as many log records,
// with the uninstaller, as the install run leaves it.
bool MakeLoggedInstallation(const std::string& dir, const std::string& setupExe, int records) {
  CreateDirectoryA(dir.c_str(), nullptr);
  if (!CopyFileA(setupExe.c_str(), (dir + "\\TslUnInst.exe").c_str(), FALSE)) return false;
  std::string log;
  for (int i = 0; i < records; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    if (!WriteText(dir + "\\" + name, "x")) return false;
    log += "File Copy: " + name + "\r\n";
  }
  return WriteText(dir + "\\TslUnInst.log", log + "\r\n");
}

// ------------------------------------------------------------ figures

struct Series {
  const char* name;
  std::vector<double> seconds;
  std::vector<SIZE_T> peaks;
  void Add(const Finished& run) {
    seconds.push_back(run.seconds);
    peaks.push_back(run.peakBytes);
  }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Max() const { return *std::max_element(seconds.begin(), seconds.end()); }
  double PeakMiB() const {
    return static_cast<double>(*std::max_element(peaks.begin(), peaks.end())) / (1024.0 * 1024.0);
  }
};

void Print(const Series& s) {
  std::printf("  %-34s median %8.3f s  (%.3f - %.3f)  peak memory %6.1f MiB\n", s.name, s.Median(), s.Min(), s.Max(),
              s.PeakMiB());
}

void PrintRatio(const char* what, const Series& ours, const Series& theirs, double goal) {
  const double ratio = ours.Median() / theirs.Median();
  std::printf("RATIO %-44s %6.2fx  (range %.2f - %.2f)  goal <= %.2f  %s\n", what, ratio, ours.Min() / theirs.Max(),
              ours.Max() / theirs.Min(), goal, ratio <= goal ? "met" : "NOT MET");
}

int Run(int runs, const std::string& setupDir, const std::string& nsisInstaller, const std::string& bare,
        const std::string& work) {
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string ours = work + "\\ours", nsis = work + "\\nsis", copied = work + "\\xcopy";
  Series setup{"setup.exe -s", {}, {}}, nsisInstall{"NSIS installer /S", {}, {}}, xcopy{"xcopy /E", {}, {}};
  Series uninstall{"TslUnInst.exe -s (until gone)", {}, {}}, nsisUninstall{"NSIS uninstaller /S (until gone)", {}, {}};
  Series small{"uninstall, 1,000 records", {}, {}}, large{"uninstall, 10,000 records", {}, {}};
  Series wizard{"setup.exe to its first page", {}, {}}, box{"bare program to its message box", {}, {}};

  const auto runOurs = [&] {
    ForgetInstallation();
    RemoveTree(ours);
    CreateDirectoryA(ours.c_str(), nullptr);
    setup.Add(RunUntil("\"" + setupDir + "\\setup.exe\" -s -instdir \"" + ours + "\""));
    uninstall.Add(RunUntil("\"" + ours + "\\TslUnInst.exe\" -s", [&] { return !Exists(ours); }));
  };
  const auto runNsis = [&] {
    RemoveTree(nsis);
    nsisInstall.Add(RunUntil("\"" + nsisInstaller + "\" /S /D=" + nsis));
    nsisUninstall.Add(RunUntil("\"" + nsis + "\\uninst.exe\" /S", [&] { return !Exists(nsis); }));
  };
  const auto runXcopy = [&] {
    RemoveTree(copied);
    xcopy.Add(RunUntil("xcopy.exe /E /I /Q \"" + setupDir + "\" \"" + copied + "\""));
    RemoveTree(copied);
  };
  const auto runScaling = [&](Series& series, int records) {
    ForgetInstallation();
    const std::string dir = work + "\\logged" + std::to_string(records);
    RemoveTree(dir);
    if (!MakeLoggedInstallation(dir, setupDir + "\\setup.exe", records)) std::exit(2);
    series.Add(RunUntil("\"" + dir + "\\TslUnInst.exe\" -s", [&] { return !Exists(dir); }));
  };
  const auto runStart = [&] {
    ForgetInstallation();
    wizard.Add(TimeToFirstWindow("\"" + setupDir + "\\setup.exe\""));
    box.Add(TimeToFirstWindow("\"" + bare + "\""));
  };

  for (int run = 0; run < runs; ++run) {
    std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
    // Alternating, so that a slow phase of the machine falls on each side.
    if (run % 2 == 0) {
      runOurs();
      runNsis();
      runXcopy();
      runScaling(small, 1000);
      runScaling(large, 10000);
    } else {
      runXcopy();
      runNsis();
      runOurs();
      runScaling(large, 10000);
      runScaling(small, 1000);
    }
    runStart();
  }
  ForgetInstallation();

  std::printf("Whole processes under Wine, %d alternating runs each; payload %d files in %d folders (%.0f MB)\n", runs,
              kFolders * kFilesPerFolder + 3, kFolders, kFolders * kFilesPerFolder * kFileBytes / 1e6);
  for (const Series* s : {&setup, &nsisInstall, &xcopy, &uninstall, &nsisUninstall, &small, &large, &wizard, &box})
    Print(*s);
  PrintRatio("install: setup.exe -s / NSIS", setup, nsisInstall, 1.0);
  PrintRatio("install: setup.exe -s / xcopy /E", setup, xcopy, 1.0);
  PrintRatio("uninstall: TslUnInst.exe -s / NSIS", uninstall, nsisUninstall, 0.9);
  PrintRatio("uninstall scaling: 10,000 / 1,000 records", large, small, 11.0);
  PrintRatio("first page / bare message box", wizard, box, 1.3);
  return 0;
}

// Two or more builds of setup.exe side by side (each setup folder's own,
// the same payload in each), against the NSIS installer: the silent
// installation and the uninstall until the folder is gone, alternating,
// after one untimed round.
int RunSetups(int runs, const std::string& work, const std::string& nsisInstaller,
              const std::vector<std::string>& setupDirs) {
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string ours = work + "\\ours", nsis = work + "\\nsis";
  std::vector<Series> installs, uninstalls;
  for (const std::string& dir : setupDirs) {
    installs.push_back({dir.c_str(), {}, {}});
    uninstalls.push_back({dir.c_str(), {}, {}});
  }
  Series nsisInstall{"NSIS installer /S", {}, {}}, nsisUninstall{"NSIS uninstaller /S (until gone)", {}, {}};
  bool failed = false;
  const auto runOurs = [&](size_t which, bool timed) {
    ForgetInstallation();
    RemoveTree(ours);
    CreateDirectoryA(ours.c_str(), nullptr);
    const Finished install = RunUntil("\"" + setupDirs[which] + "\\setup.exe\" -s -instdir \"" + ours + "\"");
    if (install.exitCode != 0) failed = true;
    const Finished removal = RunUntil("\"" + ours + "\\TslUnInst.exe\" -s", [&] { return !Exists(ours); });
    if (!timed) return;
    installs[which].Add(install);
    uninstalls[which].Add(removal);
  };
  const auto runNsis = [&](bool timed) {
    RemoveTree(nsis);
    const Finished install = RunUntil("\"" + nsisInstaller + "\" /S /D=" + nsis);
    const Finished removal = RunUntil("\"" + nsis + "\\uninst.exe\" /S", [&] { return !Exists(nsis); });
    if (!timed) return;
    nsisInstall.Add(install);
    nsisUninstall.Add(removal);
  };
  for (size_t which = 0; which < setupDirs.size(); ++which) runOurs(which, false);
  runNsis(false);
  for (int run = 0; run < runs; ++run) {
    std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
    // Forwards in one run, backwards in the next, NSIS in the middle.
    for (size_t k = 0; k < setupDirs.size(); ++k) {
      if (k == (setupDirs.size() + 1) / 2) runNsis(true);
      runOurs(run % 2 == 0 ? k : setupDirs.size() - 1 - k, true);
    }
    if (setupDirs.size() == 1) runNsis(true);
  }
  ForgetInstallation();
  std::printf("setup.exe builds side by side, %d alternating runs each (after one untimed round)\n", runs);
  std::printf("install -s:\n");
  for (const Series& s : installs) Print(s);
  Print(nsisInstall);
  std::printf("uninstall -s until gone:\n");
  for (const Series& s : uninstalls) Print(s);
  Print(nsisUninstall);
  for (size_t which = 0; which < setupDirs.size(); ++which) {
    std::printf("%s\n", setupDirs[which].c_str());
    PrintRatio("  install: setup.exe -s / NSIS", installs[which], nsisInstall, 1.0);
    PrintRatio("  uninstall: TslUnInst.exe -s / NSIS", uninstalls[which], nsisUninstall, 0.9);
  }
  return failed ? 1 : 0;
}

// ------------------------------------------------------------ packages

// One file to download, run silently until installed: our package against
// NSIS's LZMA solid and zlib installers of the same files. Each
// installation is removed, untimed, before the next run. One round runs
// first untimed: Wine starts its services at a session's first COM call,
// which would otherwise land in the first run measured.
int RunPackages(int runs, const std::string& work, const std::string& ours, const std::string& nsisLzma,
                const std::string& nsisZlib) {
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string dir = work + "\\installed";
  Series package{"our package -s", {}, {}}, lzma{"NSIS LZMA solid /S", {}, {}}, zlib{"NSIS zlib /S", {}, {}};
  bool failed = false;
  const auto runOurs = [&](Series* series) {
    ForgetInstallation();
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
    const Finished run = RunUntil("\"" + ours + "\" -s -instdir \"" + dir + "\"");
    if (run.exitCode != 0 || !Exists(dir + "\\TslyCap6.exe")) {
      std::fprintf(stderr, "our package ended with status %lu and installed %s\n", run.exitCode,
                   Exists(dir + "\\TslyCap6.exe") ? "its files" : "nothing");
      failed = true;
    }
    if (series) series->Add(run);
    RunUntil("\"" + dir + "\\TslUnInst.exe\" -s", [&] { return !Exists(dir); });
  };
  const auto runNsis = [&](const std::string& installer, Series* series) {
    RemoveTree(dir);
    const Finished run = RunUntil("\"" + installer + "\" /S /D=" + dir);
    if (run.exitCode != 0) failed = true;
    if (series) series->Add(run);
    RunUntil("\"" + dir + "\\uninst.exe\" /S", [&] { return !Exists(dir); });
  };
  runOurs(nullptr);
  runNsis(nsisLzma, nullptr);
  runNsis(nsisZlib, nullptr);
  for (int run = 0; run < runs; ++run) {
    std::fprintf(stderr, "package run %d of %d\n", run + 1, runs);
    if (run % 2 == 0) {
      runOurs(&package);
      runNsis(nsisLzma, &lzma);
      runNsis(nsisZlib, &zlib);
    } else {
      runNsis(nsisZlib, &zlib);
      runNsis(nsisLzma, &lzma);
      runOurs(&package);
    }
  }
  ForgetInstallation();
  RemoveTree(dir);
  std::printf("One download run silently until installed, %d alternating runs each (after one untimed round)\n", runs);
  for (const Series* s : {&package, &lzma, &zlib}) Print(*s);
  PrintRatio("package: ours / NSIS LZMA solid", package, lzma, 0.80);
  PrintRatio("package: ours / NSIS zlib", package, zlib, 1.2);
  std::printf("PEAK %-45s %6.1f MiB  goal <= 64.0  %s\n", "our package's process", package.PeakMiB(),
              package.PeakMiB() <= 64.0 ? "met" : "NOT MET");
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "payload" && (argc == 5 || argc == 6))
    return MakePayload(argv[2], argv[3], argv[4], argc == 6 ? std::max(1, std::atoi(argv[5])) : kFilesPerFolder);
  if (mode == "run" && argc == 7) return Run(std::max(1, std::atoi(argv[2])), argv[3], argv[4], argv[5], argv[6]);
  if (mode == "package" && argc == 7)
    return RunPackages(std::max(1, std::atoi(argv[2])), argv[3], argv[4], argv[5], argv[6]);
  if (mode == "setups" && argc >= 6)
    return RunSetups(std::max(1, std::atoi(argv[2])), argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
  std::fprintf(stderr,
               "usage: process_bench payload <setup folder> <setup.exe> <TslyCap6.exe> [files per folder]\n"
               "       process_bench run <runs> <setup folder> <nsis installer> <bare program> <work folder>\n"
               "       process_bench package <runs> <work folder> <our package> <NSIS LZMA installer> <NSIS zlib installer>\n"
               "       process_bench setups <runs> <work folder> <nsis installer> <setup folder>...\n");
  return 2;
}
