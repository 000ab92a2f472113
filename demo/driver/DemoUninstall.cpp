#include "demo/driver/DemoUninstall.h"

#include <windows.h>

#include <vector>

#include "tests/support/Deadline.h"
#include "demo/driver/DemoSay.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/ProcessList.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/ScreenPicture.h"
#include "tests/e2e/TestProcess.h"
#include "tests/support/WindowText.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;

const char kUninstalledText[] = "Tessaly 6 has been completely uninstalled from this computer.";

struct FoundBox {
  HWND m_hWnd = nullptr;
};

BOOL CALLBACK CollectUninstalledBox(HWND wnd, LPARAM found) {
  if (!IsWindowVisible(wnd) || WindowClassOf(wnd) != "#32770") return TRUE;
  for (HWND child = GetWindow(wnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (WindowTextOf(child) == kUninstalledText) {
      reinterpret_cast<FoundBox*>(found)->m_hWnd = wnd;
      return FALSE;
    }
  }
  return TRUE;
}

// The closing message comes from the temporary copy, another process than
// the one started.
HWND WaitForUninstalledBox() {
  FoundBox found;
  WaitUntil(kShowTimeoutMs, [&] {
    EnumWindows(CollectUninstalledBox, reinterpret_cast<LPARAM>(&found));
    return found.m_hWnd != nullptr;
  });
  return found.m_hWnd;
}

// The running temporary copies ("uni*.tmp").
std::vector<CString> FindTemporaryCopies() {
  std::vector<CString> copies;
  for (const RunningProcess& process : ListProcesses()) {
    CString name = process.m_strExeFile;
    name.MakeLower();
    if (name.StartsWith("uni") && name.Right(4) == ".tmp") copies.push_back(process.m_strExeFile);
  }
  return copies;
}

}  // namespace

bool UninstallAsUser() {
  const CString folder = GetDefaultInstallDir();
  CTestProcess first;
  if (!first.Start(folder + "\\TslUnInst.exe", "", folder)) return Fail("TslUnInst.exe to start");
  Say("started %s\\TslUnInst.exe", folder.GetString());

  HWND question = WaitForMessageBox(first, kShowTimeoutMs);
  if (question == nullptr) return Fail("the confirmation");
  Say("it asks:");
  SayBlock(DescribeMessageBox(ReadMessageBox(question, kPaintTimeoutMs)));
  SaveWindowPicture(question, "uninstall-confirmation");
  Say("answering Yes");
  if (!PressButton(question, IDYES, kShowTimeoutMs)) return Fail("the box to go away");
  if (!first.WaitForExit(kShowTimeoutMs)) return Fail("the first stage to end");
  Say("the installed uninstaller handed over and ended with exit status %lu", first.GetExitCode());
  bool ok = Expect(first.GetExitCode() == 0, "exit status 0");

  HWND closing = WaitForUninstalledBox();
  if (closing == nullptr) return Fail("the closing message of the temporary copy");
  for (const CString& copy : FindTemporaryCopies()) Say("the temporary copy %s says:", copy.GetString());
  SayBlock(DescribeMessageBox(ReadMessageBox(closing, kPaintTimeoutMs)));
  SaveWindowPicture(closing, "uninstall-done");
  Say("answering OK");
  if (!PressButton(closing, IDOK, kShowTimeoutMs)) return Fail("the box to go away");
  ok = Expect(WaitUntil(kShowTimeoutMs, [] { return FindTemporaryCopies().empty(); }), "the copy to end") && ok;
  Say("the temporary copy has ended; its file waits for the next restart of Windows");
  return ok;
}

bool ShowNothingLeft() {
  const CString folder = GetDefaultInstallDir();
  bool ok = true;
  auto report = [&ok](const char* what, bool gone) {
    Say("%-58s %s", what, gone ? "gone" : "STILL THERE");
    ok = ok && gone;
  };
  report(folder.GetString(), !PathExists(folder));
  report("program group Tessaly 6", !PathExists(ReadShellFolder(false, "Programs") + "\\Tessaly 6"));
  report("desktop shortcut", !PathExists(ReadShellFolder(false, "Desktop") + "\\Tessaly 6.lnk"));
  report("HKLM\\SOFTWARE\\Corvantis (32-bit view)", !AnyProductKeyLeft(kMachineVendorKey));
  report(kAppPathKeyPath, ReadMachineValue(kAppPathKeyPath, "") == "<missing>");
  report(kUninstallKeyPath, ReadMachineValue(kUninstallKeyPath, "DisplayName") == "<missing>");
  return ok;
}
