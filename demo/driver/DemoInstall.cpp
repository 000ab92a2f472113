#include "demo/driver/DemoInstall.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "demo/driver/DemoSay.h"
#include "tests/support/FileBytes.h"
#include "tests/e2e/InstallCleanup.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScreenPicture.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/WizardDriver.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kInstallTimeoutMs = 60000;

const std::vector<std::pair<const char*, std::string>>& PackageTexts() {
  static const std::vector<std::pair<const char*, std::string>> texts = {
      {"readme.txt", "Tessaly 6 captures the screen, a window or a region.\r\n"},
      {"TslyCap6Man.chm", "(the manual)\r\n"},
      {"HomePage.url", "[InternetShortcut]\r\nURL=http://www.corvantis.com/?ref=demo\r\n"},
      {"agreement.txt",
       "TESSALY 6 LICENCE AGREEMENT\r\n\r\nThis sample package shows the setup program at work. "
       "Press Yes to accept the agreement and go on.\r\n"},
      {"Samples\\capture-1.png", "PNG sample 1"},
      {"Samples\\capture-2.png", "PNG sample 2"},
  };
  return texts;
}

// What a page says, as a person reads it: the frame's caption and the
// page's first text.
void SayPage(const CWizardDriver& wizard, WizardPage page, int textId) {
  CString text = wizard.GetPageControl(textId).m_strText;
  text.Replace("\r\n", " ");
  text.Replace("\n", " ");
  if (text.GetLength() > 70) text = text.Left(67) + "...";
  Say("%-9s page, caption \"%s\": %s", DescribeWizardPage(page), wizard.GetCaption().GetString(), text.GetString());
}

// The frame painted whole (the page may still be painting when it shows),
// then saved.
void TakePicture(HWND frame, const char* name) {
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(200);
  SaveWindowPicture(frame, name);
}

bool WaitForFinish(const CWizardDriver& wizard) {
  return WaitUntil(kInstallTimeoutMs, [&] {
    const ControlState next = wizard.GetFrameControl(kNextButton);
    return next.m_bEnabled && next.m_strText == "&Finish >";
  });
}

}  // namespace

bool MakeSampleApplication(const char* folder) {
  const CString root(folder);
  if (!MakeFolders(root + "\\Samples")) return Fail("the application folder");
  bool made = CopyFileA(GetStandInPath("6.2.1.0"), root + "\\TslyCap6.exe", FALSE);
  for (const auto& text : PackageTexts()) made = made && WriteFileBytes(root + "\\" + text.first, text.second);
  if (!made) return Fail("every file of the application");
  Say("application files in %s:", folder);
  Say("  TslyCap6.exe (version 6.2.1.0), readme.txt, TslyCap6Man.chm, HomePage.url, agreement.txt,");
  Say("  Samples\\capture-1.png, Samples\\capture-2.png");
  return true;
}

bool InstallThroughWizard(const char* packageFolder) {
  CScratchFolder records;
  CPageRecorder pages(records.GetPathOf("pages.txt"));
  if (!pages.IsActive()) return Fail("web pages recorded instead of opening a browser");

  const CString folder(packageFolder);
  CTestProcess process;
  if (!process.Start(folder + "\\setup.exe", "", folder)) return Fail("setup.exe to start");
  Say("started setup.exe from the package");
  CWizardDriver wizard(process);
  if (!wizard.WaitForFrame(kShowTimeoutMs)) return Fail("the wizard to open");

  const struct {
    WizardPage m_page;
    int m_nTextId;
    const char* m_pszPicture;
  } steps[] = {
      {WizardPage::Welcome, 1003, "wizard-welcome"},  {WizardPage::Agreement, 1000, "wizard-agreement"},
      {WizardPage::Folder, 1013, "wizard-folder"},    {WizardPage::Group, 1000, "wizard-group"},
      {WizardPage::Ready, 1010, "wizard-ready"},
  };
  for (const auto& step : steps) {
    if (!wizard.WaitForPage(step.m_page, kShowTimeoutMs)) return Fail(DescribeWizardPage(step.m_page));
    SayPage(wizard, step.m_page, step.m_nTextId);
    TakePicture(wizard.GetFrame(), step.m_pszPicture);
    Say("  pressing \"%s\"", wizard.GetFrameControl(kNextButton).m_strText.GetString());
    if (!wizard.ClickFrameButton(kNextButton)) return Fail("the click");
  }
  if (!WaitForFinish(wizard)) return Fail("the installation to end with Finish");
  Say("installed: \"%s\"", wizard.GetPageControl(1010).m_strText.GetString());
  TakePicture(wizard.GetFrame(), "wizard-installed");
  Say("  pressing \"&Finish >\" (\"Run Tessaly\" left unticked)");
  if (!wizard.ClickFrameButton(kNextButton)) return Fail("the click");

  if (!process.WaitForExit(kShowTimeoutMs)) return Fail("setup to end");
  Say("setup ended with exit status %lu", process.GetExitCode());
  bool ok = Expect(process.GetExitCode() == 0, "exit status 0");
  ok = Expect(pages.WaitForPages(1, kShowTimeoutMs), "the closing web page") && ok;
  for (const CString& page : pages.GetPages()) Say("web page opened (recorded, no browser): %s", page.GetString());
  return ok;
}

bool ShowInstallation() {
  const CString folder = GetDefaultInstallDir();
  Say("%s holds:", folder.GetString());
  const FolderSnapshot files = TakeSnapshot(folder);
  for (const auto& file : files) Say("  %s (%lu bytes)", file.first.c_str(), static_cast<unsigned long>(file.second.size()));
  bool ok = Expect(files.count("TslUnInst.exe") == 1 && files.count("TslyCap6.exe") == 1, "the programs");

  Say("registry (HKEY_LOCAL_MACHINE, 32-bit view):");
  const struct {
    const char* m_pszKey;
    const char* m_pszName;
  } values[] = {{kProductKeyPath, "Path"},
                {kProductKeyPath, "AllUsers"},
                {kAppPathKeyPath, ""},
                {kUninstallKeyPath, "DisplayName"},
                {kUninstallKeyPath, "DisplayVersion"},
                {kUninstallKeyPath, "UninstallString"},
                {kUninstallKeyPath, "URLInfoAbout"}};
  for (const auto& value : values) {
    const CString text = ReadMachineValue(value.m_pszKey, value.m_pszName);
    Say("  %s [%s] = %s", value.m_pszKey, *value.m_pszName ? value.m_pszName : "(default)", text.GetString());
    ok = Expect(text != "<missing>", "the value") && ok;
  }

  const CString group = ReadShellFolder(false, "Programs") + "\\Tessaly 6";
  Say("program group %s:", group.GetString());
  for (const CString& link : GroupLinkNames()) {
    const bool present = PathExists(group + "\\" + link);
    Say("  %s %s", link.GetString(), present ? "" : "(MISSING)");
    ok = ok && present;
  }
  const CString desktopLink = ReadShellFolder(false, "Desktop") + "\\Tessaly 6.lnk";
  Say("desktop shortcut %s %s", desktopLink.GetString(), PathExists(desktopLink) ? "" : "(MISSING)");
  return Expect(PathExists(desktopLink), "the desktop shortcut") && ok;
}
