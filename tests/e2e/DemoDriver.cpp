// Runs one step of `make demo` and says in plain words what happened. Each
// step is a command of its own, so the demo script can grow step by step:
//   demo_driver version <folder> <version|none>   the stand-in's file version
//   demo_driver stand-in <folder>                 start the stand-in, close it
//   demo_driver uninstaller-no [<signal file>]    the confirmation, answered No
//   demo_driver silent                            the uninstaller with "-s"
//   demo_driver setup                             setup.exe under its own name
// The exit status is 0 when the step went as expected.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/Deadline.h"
#include "tests/e2e/FileVersion.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/ProductRegistry.h"
#include "tests/e2e/ScratchFolder.h"
#include "tests/e2e/TestProcess.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;
constexpr DWORD kScreenshotTimeoutMs = 30000;

const char kConfirmText[] = "This will completely uninstall Tessaly 6.\nDo you want to continue?";

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("  ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  va_end(args);
}

bool Fail(const char* what) {
  Say("NOT AS EXPECTED: %s", what);
  return false;
}

// Indents every line of a multi-line description under the step's text.
void SayBlock(const CString& block) {
  CString indented = block;
  indented.Replace("\n", "\n    ");
  Say("  %s", indented.GetString());
}

bool Expect(bool condition, const char* what) { return condition || Fail(what); }

// A copy of setup.exe under `name` in a fresh folder, started with `arguments`.
bool StartSetupCopy(const CScratchFolder& folder, const char* name, const char* arguments, CTestProcess& process) {
  if (!folder.IsValid() || !folder.CopyIn(GetBuiltSetupPath(), name)) return Fail("could not copy setup.exe");
  if (!process.Start(folder.PathOf(name), arguments, folder.GetPath())) return Fail("could not start the copy");
  Say("started %s%s%s in %s", name, *arguments ? " " : "", arguments, folder.GetPath().GetString());
  return true;
}

bool SayEnd(CTestProcess& process) {
  if (!process.WaitForExit(kEndTimeoutMs)) return Fail("the program did not end");
  Say("the program ended with exit status %lu", process.GetExitCode());
  return Expect(process.GetExitCode() == 0, "exit status 0");
}

bool ShowsNothing(CTestProcess& process) {
  CString shown;
  if (!WaitForExitShowingNothing(process, kEndTimeoutMs, &shown)) {
    Say("it showed %s", shown.GetString());
    return Fail("nothing shown");
  }
  Say("it showed no window at all");
  return SayEnd(process);
}

// Lets the demo script photograph the screen: the signal file tells that
// the box is up, and its removal that the picture is taken.
void WaitForScreenshot(const char* signalFile) {
  UniqueFile signal(CreateFileA(signalFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!signal) return;
  signal.Reset();
  if (!WaitUntil(kScreenshotTimeoutMs, [&] { return GetFileAttributesA(signalFile) == INVALID_FILE_ATTRIBUTES; }))
    Say("(no screenshot was taken)");
}

bool CheckVersion(const char* folder, const char* expected) {
  const FixedFileVersion version = ReadFixedFileVersion(GetStandInPath(folder));
  if (!version.m_bPresent) {
    Say("demo\\%s\\TslyCap6.exe has no version information", folder);
    return Expect(std::strcmp(expected, "none") == 0, "a version");
  }
  Say("demo\\%s\\TslyCap6.exe reports file version %s", folder, version.Format().GetString());
  return Expect(version.Format() == expected, expected);
}

bool RunStandIn(const char* folder) {
  CTestProcess process;
  const CString program = GetStandInPath(folder);
  if (!process.Start(program, "", program.Left(program.ReverseFind('\\')))) return Fail("could not start it");
  HWND wnd = nullptr;
  WaitUntil(kShowTimeoutMs, [&] {
    const std::vector<HWND> windows = FindVisibleWindows(process.GetId());
    if (!windows.empty()) wnd = windows[0];
    return wnd != nullptr;
  });
  if (wnd == nullptr) return Fail("a main window");
  char title[512] = "";
  GetWindowTextA(wnd, title, sizeof title);
  Say("its main window is titled \"%s\"", title);
  if (!Expect(std::strncmp(title, "Tessaly", 7) == 0, "a title beginning with \"Tessaly\"")) return false;
  Say("sending WM_CLOSE to it");
  PostMessageA(wnd, WM_CLOSE, 0, 0);
  return SayEnd(process);
}

bool RunUninstallerAnsweredNo(const char* signalFile) {
  if (!RemoveVendorKey()) return Fail("HKLM\\SOFTWARE\\Corvantis could not be cleared");
  CScratchFolder folder;
  CTestProcess process;
  if (!StartSetupCopy(folder, "TslUnInst.exe", "", process)) return false;
  const FolderSnapshot before = TakeSnapshot(folder.GetPath());

  HWND box = WaitForMessageBox(process, kShowTimeoutMs);
  if (box == nullptr) return Fail("a confirmation box");
  const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
  Say("a message box appeared:");
  SayBlock(DescribeMessageBox(content));
  bool ok = Expect(content.m_strTitle == "Tessaly Setup", "title \"Tessaly Setup\"");
  ok = Expect(content.m_strText == kConfirmText, "the uninstall question") && ok;
  ok = Expect(content.GetButtonIds() == std::vector<int>{IDYES, IDNO}, "buttons Yes and No") && ok;
  ok = Expect(content.m_nDefaultId == IDNO, "No as the default") && ok;
  ok = Expect(content.m_icon == BoxIcon::Exclamation, "the exclamation icon") && ok;
  if (signalFile != nullptr) WaitForScreenshot(signalFile);

  Say("answering No");
  if (!PressButton(box, IDNO, kEndTimeoutMs)) return Fail("the box to go away");
  ok = SayEnd(process) && ok;
  const bool unchanged = TakeSnapshot(folder.GetPath()) == before;
  Say("the folder is %s", unchanged ? "unchanged" : "CHANGED");
  const bool noKey = !IsVendorKeyPresent();
  Say("HKLM\\SOFTWARE\\Corvantis (32-bit view) %s", noKey ? "does not exist" : "EXISTS");
  return ok && unchanged && noKey;
}

bool RunSilentUninstaller() {
  CScratchFolder folder;
  CTestProcess process;
  return StartSetupCopy(folder, "TslUnInst.exe", "-s", process) && ShowsNothing(process);
}

bool RunSetupName() {
  CScratchFolder folder;
  CTestProcess process;
  if (!StartSetupCopy(folder, "setup.exe", "", process) || !ShowsNothing(process)) return false;
  Say("setup mode: no uninstall confirmation (the setup flow itself is still to come)");
  return true;
}

int Usage() {
  std::fputs("usage: demo_driver version <folder> <version|none> | stand-in <folder> |\n"
             "       uninstaller-no [<signal file>] | silent | setup\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* step = argv[1];
  auto outcome = [](bool asExpected) { return asExpected ? 0 : 1; };
  if (std::strcmp(step, "version") == 0 && argc == 4) return outcome(CheckVersion(argv[2], argv[3]));
  if (std::strcmp(step, "stand-in") == 0 && argc == 3) return outcome(RunStandIn(argv[2]));
  if (std::strcmp(step, "uninstaller-no") == 0 && argc <= 3)
    return outcome(RunUninstallerAnsweredNo(argc == 3 ? argv[2] : nullptr));
  if (std::strcmp(step, "silent") == 0 && argc == 2) return outcome(RunSilentUninstaller());
  if (std::strcmp(step, "setup") == 0 && argc == 2) return outcome(RunSetupName());
  return Usage();
}
