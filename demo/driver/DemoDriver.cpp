// Runs one step of `make demo` and says in plain words what happened. Each
// step is a command of its own, so the demo script can grow step by step:
//   demo_driver version <folder> <version|none>   the stand-in's file version
//   demo_driver stand-in <folder>                 start the stand-in, close it
//   demo_driver uninstaller-no [<signal file>]    the confirmation, answered No
//   demo_driver application <folder>              the files of a sample application
//   demo_driver install <folder>                  the package's wizard, clicked through
//   demo_driver installed                         what the installation left
//   demo_driver uninstall                         the installed uninstaller, answered Yes
//   demo_driver removed                           nothing of the installation is left
// The exit status is 0 when the step went as expected.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "demo/driver/DemoInstall.h"
#include "demo/driver/DemoSay.h"
#include "demo/driver/DemoUninstall.h"
#include "tests/e2e/FileVersion.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WindowText.h"
#include "tests/e2e/TestProcess.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;
constexpr DWORD kScreenshotTimeoutMs = 30000;

const char kConfirmText[] = "This will completely uninstall Tessaly 6.\nDo you want to continue?";

// A copy of setup.exe under `name` in a fresh folder, started with `arguments`.
bool StartSetupCopy(const CScratchFolder& folder, const char* name, const char* arguments, CTestProcess& process) {
  if (!folder.IsValid() || !folder.CopyIn(GetBuiltSetupPath(), name)) return Fail("could not copy setup.exe");
  if (!process.Start(folder.GetPathOf(name), arguments, folder.GetPath())) return Fail("could not start the copy");
  Say("started %s%s%s in %s", name, *arguments ? " " : "", arguments, folder.GetPath().GetString());
  return true;
}

bool SayEnd(CTestProcess& process, DWORD expectedStatus = 0) {
  if (!process.WaitForExit(kEndTimeoutMs)) return Fail("the program did not end");
  Say("the program ended with exit status %lu", process.GetExitCode());
  return Expect(process.GetExitCode() == expectedStatus, "the exit status");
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
  const std::string title = WindowTextOf(wnd);
  Say("its main window is titled \"%s\"", title.c_str());
  if (!Expect(title.rfind("Tessaly", 0) == 0, "a title beginning with \"Tessaly\"")) return false;
  Say("sending WM_CLOSE to it");
  PostMessageA(wnd, WM_CLOSE, 0, 0);
  return SayEnd(process);
}

bool RunUninstallerAnsweredNo(const char* signalFile) {
  if (!CleanProductKeys(kMachineVendorKey)) return Fail("HKLM\\SOFTWARE\\Corvantis could not be cleared");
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
  // 1602: the user stopped it.
  ok = SayEnd(process, 1602) && ok;
  const bool unchanged = TakeSnapshot(folder.GetPath()) == before;
  Say("the folder is %s", unchanged ? "unchanged" : "CHANGED");
  const bool noKey = !AnyProductKeyLeft(kMachineVendorKey);
  Say("HKLM\\SOFTWARE\\Corvantis (32-bit view) %s", noKey ? "does not exist" : "EXISTS");
  return ok && unchanged && noKey;
}

int Usage() {
  std::fputs("usage: demo_driver version <folder> <version|none> | stand-in <folder> |\n"
             "       uninstaller-no [<signal file>] | application <folder> | install <folder> |\n"
             "       installed | uninstall | removed\n",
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
  if (std::strcmp(step, "application") == 0 && argc == 3) return outcome(MakeSampleApplication(argv[2]));
  if (std::strcmp(step, "install") == 0 && argc == 3) return outcome(InstallThroughWizard(argv[2]));
  if (std::strcmp(step, "installed") == 0 && argc == 2) return outcome(ShowInstallation());
  if (std::strcmp(step, "uninstall") == 0 && argc == 2) return outcome(UninstallAsUser());
  if (std::strcmp(step, "removed") == 0 && argc == 2) return outcome(ShowNothingLeft());
  return Usage();
}
