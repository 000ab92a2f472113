// Where one silent installation and its removal spend their time: the steps
// of the install run and of the uninstall run, timed one by one in a fresh
// process, as setup.exe and TslUnInst.exe meet them (the first shell link
// pays for loading the shell, the first copy for opening the folders).
// Beside them, what the same work costs without the product's rules: the
// files copied by a bare loop, and the install log's one-record appends; and
// the payload placed from the package's own folder, by moves.
//
//   step_times.exe <setup folder> <work folder>
//
// Prints one line per step, "step <name> <seconds>", for scripts/bench.sh
// to take the median over several processes.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/Elevation.h"
#include "core/FileVersion.h"
#include "core/FolderWriteProbe.h"
#include "core/InstallLog.h"
#include "core/InstallOutcome.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/SetupSettings.h"
#include "core/Version.h"
#include "framework/ComApartment.h"
#include "framework/Handles.h"
#include "install/PayloadTransfer.h"
#include "install/SpaceCheck.h"
#include "install/Shortcuts.h"
#include "install/WriteRegistryEntries.h"
#include "uninstall/LogRemoval.h"
#include "uninstall/RegistryCleanup.h"
#include "uninstall/UninstallRun.h"

namespace {

constexpr int kLogAppends = 1000;
// A record of the length that a link's record has.
constexpr char kSampleRecord[] = "Shell Link: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Bench\\x.lnk";

double Seconds(const std::function<void()>& step) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  step();
  QueryPerformanceCounter(&end);
  return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Report(const char* name, double seconds) { std::printf("step %s %.4f\n", name, seconds); }

void Time(const char* name, const std::function<void()>& step) { Report(name, Seconds(step)); }

// The payload's files copied as plainly as Windows allows: one search per
// folder, one CopyFileA per file, nothing looked up before.
int CopyTreePlainly(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA((from + "\\*").c_str(), &entry));
  if (!search) return 0;
  int copied = 0;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      copied += CopyTreePlainly(from + "\\" + name, to + "\\" + name);
    else
      copied += CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) ? 1 : 0;
  } while (FindNextFileA(search.Get(), &entry));
  return copied;
}

// The same number of records written through one open file, for the cost
// of the install log's open and close per record.
void AppendThroughOneHandle(const std::string& path, int records) {
  UniqueFile file(CreateFileA(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string record = std::string(kSampleRecord) + "\r\n";
  DWORD written = 0;
  for (int i = 0; i < records; ++i)
    WriteFile(file.Get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: step_times <setup folder> <work folder>\n");
    return 2;
  }
  const std::string setupDir = argv[1], work = argv[2];
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string installDir = work + "\\installed";

  // The shortcuts need the thread in an apartment, as setup holds one.
  const CComApartment apartment;
  CSetupSettings settings;
  settings.m_strSourceDir = setupDir.c_str();
  settings.m_strInstallDir = installDir.c_str();
  settings.m_strGroupName = kProductFolderName;
  settings.m_bSilent = 1;
  settings.m_bFreshInstall = 1;
  settings.m_bAllUsers = 1;
  SetSettingsVersion(settings, ReadFileVersion((setupDir + "\\" + kMainProgramName).c_str()));
  const CString payloadList = JoinPath(settings.m_strSourceDir, kInstallLogName);
  const CString installLog = JoinPath(settings.m_strInstallDir, kInstallLogName);

  // What a silent run asks before the install run: the scope's rights, a
  // write into the install folder's nearest parent, the space the payload needs.
  Time("flow.checks", [&] {
    MayInstallForScope(true);
    ProbeFolderWrite(settings.m_strInstallDir);
    MeasureInstallSpace(settings);
  });

  // The install run's steps, in its order.
  InstallOutcome outcome;
  Time("install.space-check", [&] { MeasureInstallSpace(settings); });
  Time("install.payload", [&] { TransferPayload(settings, payloadList, &outcome); });
  Time("install.log-copy", [&] {
    CopyMatchingFiles(kInstallLogName, settings.m_strInstallDir, settings.m_strSourceDir, &outcome);
    AppendLogLine(installLog, "");
  });
  Time("install.shortcuts", [&] { CreateShortcutSet(settings); });
  Time("install.registry", [&] { WriteRegistryEntries(settings); });
  if (!outcome.m_bAllPlaced) std::fprintf(stderr, "warning: not every file was placed\n");

  // The same files without the product's rules, and the log's appends.
  Time("bare.copies", [&] { CopyTreePlainly(setupDir, work + "\\plain"); });
  // The same installation from the package's own folder, whose files are
  // moved into place (on one volume) rather than copied.
  CopyTreePlainly(setupDir, work + "\\package");
  CSetupSettings fromPackage = settings;
  fromPackage.m_strSourceDir = (work + "\\package").c_str();
  fromPackage.m_strInstallDir = (work + "\\moved").c_str();
  fromPackage.m_bOwnPackageFolder = 1;
  InstallOutcome movedOutcome;
  Time("install.payload-moved", [&] {
    TransferPayload(fromPackage, JoinPath(fromPackage.m_strSourceDir, kInstallLogName), &movedOutcome);
  });
  if (!movedOutcome.m_bAllPlaced) std::fprintf(stderr, "warning: not every file was moved into place\n");
  const std::string appendsLog = work + "\\appends.log";
  Time("bare.log-appends-1000-opens", [&] {
    for (int i = 0; i < kLogAppends; ++i) AppendLogLine(appendsLog.c_str(), kSampleRecord);
  });
  Time("bare.log-appends-1000-one-open", [&] { AppendThroughOneHandle(work + "\\appends2.log", kLogAppends); });

  // The uninstall run's steps, in its order: the registry, the logged links
  // and folders, the logged files, then the log, the folder and the fixed
  // names.
  Time("uninstall.registry", [] {
    RemoveRegistryEntries();
    RestoreImageAssociations();
  });
  Time("uninstall.links", [&] { RemoveLinksAndMadeDirs(installLog); });
  Time("uninstall.files", [&] { RemoveLoggedFiles(installLog, settings.m_strInstallDir, nullptr); });
  Time("uninstall.rest", [&] { RunUninstall((installDir + "\\").c_str()); });
  return 0;
}
