#include "wizard/SetupDlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"

using namespace wizard_test;

namespace {

// A setup folder with a small payload, the shell folders of the tree, and
// the wizard walked up to its ready page.
class WizardInstallTest : public WizardTestBase {
 protected:
  // The base comes first because it fills the settings from the tree. The folders must exist
  // before the current directory can move into "cwd". Product keys are cleaned here and again in
  // TearDown, so leftovers of an interrupted run do not reach the next test.
  void SetUp() override {
    WizardTestBase::SetUp();
    for (const char* folder : {"setup", "cwd", "user\\Programs", "user\\Desktop", "user\\Startup", "common\\Programs",
                               "common\\Desktop", "common\\Startup"})
      ASSERT_TRUE(m_tree.MakeFolders(folder)) << folder;
    m_folders = std::make_unique<CTestShellFolders>(m_tree.Root());
    m_cwd = std::make_unique<CCurrentDirectory>(m_tree.PathOf("cwd"));
    CleanProductKeys(kInstalledKeys);
  }
  // Windows does not remove a folder that is a process's current directory, so the move out of
  // "cwd" comes here, before the base's m_tree is destroyed. Resetting a null pointer does
  // nothing, so this also holds when SetUp stopped early.
  void TearDown() override {
    m_cwd.reset();
    m_folders.reset();
    CleanProductKeys(kInstalledKeys);
  }

  // Files and list are separate so that the list can name a file the folder lacks. The content
  // "new ..." differs from the "old" text a test may put in the install folder first.
  void Payload(const std::vector<std::string>& files, const std::vector<std::string>& list) {
    for (const std::string& file : files) ASSERT_TRUE(m_tree.MakeFile("setup\\" + file, "new " + file));
    ASSERT_FALSE(m_tree.WriteLog(list, "setup\\TslUnInst.log").empty());
  }

  // Four presses lead from welcome through agreement, folder and group to ready. A failed ASSERT
  // here leaves only this helper, and the calling test goes on.
  static void WalkToReadyPage(CWizardRun& wizard) {
    for (int i = 0; i < 4; ++i) wizard.Click(IDOK);
    ASSERT_EQ("ready", wizard.PageKind());
  }

  static std::string PageText(CWizardRun& wizard, int id) { return WindowTextOf(GetDlgItem(wizard.VisiblePage(), id)); }
  static bool PageItemShown(CWizardRun& wizard, int id) {
    return IsWindowVisible(GetDlgItem(wizard.VisiblePage(), id)) != FALSE;
  }

  // Held by pointer because SetUp must make the folders first, and TearDown must undo both before
  // the tree goes.
  std::unique_ptr<CTestShellFolders> m_folders;
  std::unique_ptr<CCurrentDirectory> m_cwd;
};

TEST_F(WizardInstallTest, ReadyPageInstallsAndTurnsNextIntoFinish) {
  Payload({"TslyCap6.exe", "readme.txt"}, {"File Copy: TslyCap6.exe", "File Copy: readme.txt"});
  CWizardRun wizard(m_settings);
  WalkToReadyPage(wizard);
  // Kept to show that the result appears in this same window and not in a new ready page.
  const HWND readyPage = wizard.VisiblePage();
  EXPECT_EQ("You are now ready to install Tessaly.", PageText(wizard, IDC_READY_TEXT));
  EXPECT_FALSE(PageItemShown(wizard, IDC_INSTALLING));
  EXPECT_FALSE(PageItemShown(wizard, IDC_RUN_AFTER));
  EXPECT_TRUE(wizard.IsEnabled(IDC_BACK));
  EXPECT_TRUE(wizard.IsEnabled(IDCANCEL));

  // Click sends the press and waits until it has been handled, so the checks below need no wait of
  // their own.
  wizard.Click(IDOK);

  EXPECT_EQ(readyPage, wizard.VisiblePage()) << "the ready page stays for the result";
  // PageCount includes hidden pages, so 1 means the earlier four are gone, not just out of sight.
  EXPECT_EQ(1, wizard.PageCount());
  EXPECT_TRUE(PathExists(InstallDir() + "\\TslyCap6.exe"));
  EXPECT_TRUE(PathExists(InstallDir() + "\\readme.txt"));
  EXPECT_EQ(StringOf(IDS_INSTALLED), PageText(wizard, IDC_READY_TEXT));
  EXPECT_EQ(StringOf(IDS_PRESS_FINISH), PageText(wizard, IDC_READY_HINT));
  EXPECT_TRUE(PageItemShown(wizard, IDC_READY_TEXT));
  EXPECT_TRUE(PageItemShown(wizard, IDC_READY_HINT));
  EXPECT_FALSE(PageItemShown(wizard, IDC_INSTALLING));
  EXPECT_TRUE(PageItemShown(wizard, IDC_RUN_AFTER));
  EXPECT_EQ(BST_UNCHECKED, SendMessageA(GetDlgItem(readyPage, IDC_RUN_AFTER), BM_GETCHECK, 0, 0));
  EXPECT_EQ("&Finish >", wizard.ItemText(IDOK));
  EXPECT_TRUE(wizard.IsEnabled(IDOK));
  EXPECT_EQ(wizard.Item(IDOK), wizard.Focus());
  EXPECT_FALSE(wizard.IsEnabled(IDC_BACK));
  EXPECT_FALSE(wizard.IsEnabled(IDCANCEL));
  EXPECT_EQ("Tessaly Setup", wizard.Caption());
  EXPECT_FALSE(wizard.IsDone());
}

TEST_F(WizardInstallTest, AfterTheInstallationOnlyFinishEndsTheWizard) {
  Payload({"TslyCap6.exe"}, {"File Copy: TslyCap6.exe"});
  CWizardRun wizard(m_settings);
  WalkToReadyPage(wizard);
  wizard.Click(IDOK);
  ASSERT_EQ("&Finish >", wizard.ItemText(IDOK));

  // Back and Cancel are disabled; the close box and Escape's command do nothing.
  PostMessageA(wizard.Frame(), WM_CLOSE, 0, 0);
  PostMessageA(wizard.Frame(), WM_COMMAND, IDCANCEL, 0);
  wizard.Sync();
  // The half second also gives the wizard time to take the posted messages before its state is
  // read.
  EXPECT_EQ(nullptr, wizard.WaitForBox(500));
  EXPECT_FALSE(wizard.IsDone());
  EXPECT_EQ("ready", wizard.PageKind());
  EXPECT_EQ("&Finish >", wizard.ItemText(IDOK));

  wizard.Click(IDOK);
  EXPECT_EQ(IDOK, wizard.WaitForResult());
  // The wizard's thread writes the outcome just before it sets its done flag, so it may be read
  // only after WaitForResult has seen the end.
  EXPECT_TRUE(wizard.Outcome().m_bAllPlaced);
  EXPECT_FALSE(wizard.Outcome().m_bRestartNeeded);
}

TEST_F(WizardInstallTest, FinishStoresTheRunCheckBoxWhateverTheCommandLineSaid) {
  Payload({"TslyCap6.exe"}, {"File Copy: TslyCap6.exe"});
  struct Case {
    int runAfterBefore;
    bool tick;
    int runAfter;
  };
  // The first case starts with 1 stored and leaves the box alone, yet expects 0: the box starts
  // unticked whatever was stored, and Finish writes the box's state over it.
  for (const Case c : {Case{1, false, 0}, Case{0, true, 1}, Case{0, false, 0}}) {
    SCOPED_TRACE(c.tick ? "ticked" : "not ticked");
    m_settings.m_bRunAfter = c.runAfterBefore;
    {
      // The inner block destroys the wizard, which joins its thread, before the setting is read
      // below.
      CWizardRun wizard(m_settings);
      WalkToReadyPage(wizard);
      wizard.Click(IDOK);
      if (c.tick) SendMessageA(GetDlgItem(wizard.VisiblePage(), IDC_RUN_AFTER), BM_CLICK, 0, 0);
      wizard.Click(IDOK);
      EXPECT_EQ(IDOK, wizard.WaitForResult());
    }
    EXPECT_EQ(c.runAfter, m_settings.m_bRunAfter);
  }
}

TEST_F(WizardInstallTest, ResultTextTellsWhatTheInstallationAchieved) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool holdReadme;  // the installed readme is open, unshared, during the run
    UINT text;
    bool allPlaced;
    bool restartNeeded;
  };
  // In the second case the list names TslyCap6.exe but the folder has only readme.txt, so not all
  // is placed. In the third, both flags are true: a file in use counts as placed, with a restart
  // still due.
  const Case cases[] = {
      {"all placed", {"TslyCap6.exe", "readme.txt"}, false, IDS_INSTALLED, true, false},
      {"a listed file is missing", {"readme.txt"}, false, IDS_INSTALL_INCOMPLETE, false, false},
      {"a file in use", {"TslyCap6.exe", "readme.txt"}, true, IDS_RESTART_NEEDED, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one tree. Without this, the TslyCap6.exe left in "setup" by the first case
    // would be found by the second, which needs it missing.
    RemoveFolderTree(m_tree.PathOf("setup"));
    RemoveFolderTree(m_tree.PathOf("app"));
    ASSERT_TRUE(m_tree.MakeFolders("setup"));
    Payload(c.files, {"File Copy: TslyCap6.exe", "File Copy: readme.txt"});
    // Declared before the wizard, so the file stays held until the wizard is gone, and is closed
    // before the next case removes "app".
    UniqueFile held;
    if (c.holdReadme) {
      ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\readme.txt", "old"));
      // Share mode 0 makes other attempts to open the file fail for as long as this handle lives.
      held.Reset(CreateFileA((InstallDir() + "\\readme.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr));
      ASSERT_TRUE(held);
    }
    CWizardRun wizard(m_settings);
    WalkToReadyPage(wizard);
    wizard.Click(IDOK);
    EXPECT_EQ(StringOf(c.text), PageText(wizard, IDC_READY_TEXT));
    EXPECT_EQ(StringOf(IDS_PRESS_FINISH), PageText(wizard, IDC_READY_HINT));
    EXPECT_EQ("&Finish >", wizard.ItemText(IDOK));
    wizard.Click(IDOK);
    EXPECT_EQ(IDOK, wizard.WaitForResult());
    EXPECT_EQ(c.allPlaced, wizard.Outcome().m_bAllPlaced);
    EXPECT_EQ(c.restartNeeded, wizard.Outcome().m_bRestartNeeded);
  }
}

// A stand-in installation that holds the wizard's thread longer than
// Windows waits before it calls a window hung (5 s), telling its progress
// between steps as the real run does.
constexpr int kSlowSteps = 14;
// 14 steps of 500 ms make about 7 s, past the 5 s limit.
constexpr DWORD kSlowStepMs = 500;

// Set once the stand-in returns: the wizard gives its buttons back only after
// that, so a state read before it is set was read during the run.
std::atomic<bool> g_bSlowRunEnded{false};

// Each name is announced before the sleep, so it stays up for about 500 ms, long enough for a
// reader that looks every 100 ms. The step is counted after the sleep, so the bar reaches 14 only
// at the end. A null progress is allowed.
InstallOutcome SlowInstall(CSetupSettings&, CInstallProgress* progress) {
  g_bSlowRunEnded = false;
  for (int step = 1; step <= kSlowSteps; ++step) {
    if (progress) progress->OnFile(("file " + std::to_string(step) + ".bin").c_str());
    Sleep(kSlowStepMs);
    if (progress) progress->OnStepDone(step, kSlowSteps);
  }
  g_bSlowRunEnded = true;
  return InstallOutcome();
}

// GetMenuState gives -1 for a missing item, and as all its bits are set it would pass for greyed
// without the first test. FALSE asks for the window's current menu; TRUE would reset it.
bool IsCloseBoxGreyed(HWND frame) {
  const UINT state = GetMenuState(GetSystemMenu(frame, FALSE), SC_CLOSE, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
}

TEST_F(WizardInstallTest, StaysResponsiveAndShowsProgressDuringALongInstallation) {
  CWizardRun wizard(m_settings, SlowInstall);
  WalkToReadyPage(wizard);
  const HWND frame = wizard.Frame();
  const HWND page = wizard.VisiblePage();
  const HWND bar = GetDlgItem(page, IDC_INSTALL_PROGRESS);
  const HWND file = GetDlgItem(page, IDC_INSTALL_FILE);
  ASSERT_NE(nullptr, bar);
  ASSERT_NE(nullptr, file);
  EXPECT_FALSE(IsWindowVisible(bar)) << "no bar before the installation";
  EXPECT_FALSE(IsCloseBoxGreyed(frame));

  // Posted, because Click would come back only after the run, with nothing left to watch.
  PostMessageA(wizard.Item(IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil(10000, [&] { return IsWindowVisible(bar) != FALSE; }));

  std::vector<int> positions;
  std::set<std::string> files;
  bool everHung = false, buttonsStayedDisabled = true, closeBoxStayedGreyed = true;
  int closesSent = 0;
  const DWORD start = GetTickCount();
  // Ends when the bar is hidden again, or after 60 s if it never is. The unsigned difference stays
  // right when the tick count wraps.
  while (IsWindowVisible(bar) && GetTickCount() - start < 60000) {
    everHung |= IsHungAppWindow(frame) != FALSE;
    DWORD_PTR position = 0;
    // The timeout keeps a stuck wizard from blocking the test too; a reading that gets no answer
    // is left out rather than recorded as 0.
    if (SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 2000, &position)) positions.push_back(int(position));
    char name[MAX_PATH] = "";
    DWORD_PTR ignored = 0;
    if (SendMessageTimeoutA(file, WM_GETTEXT, sizeof name, reinterpret_cast<LPARAM>(name), SMTO_NORMAL, 2000,
                            &ignored) && name[0] != '\0')
      files.insert(name);
    // Asked again because the run may have ended since the top of the loop.
    if (IsWindowVisible(bar)) {
      // Both states are read before the flag is looked at. The other way round, the run could end
      // in between and buttons rightly given back would count as a failure.
      const bool disabled = !IsWindowEnabled(wizard.Item(IDC_BACK)) && !IsWindowEnabled(wizard.Item(IDOK)) &&
                            !IsWindowEnabled(wizard.Item(IDCANCEL));
      const bool greyed = IsCloseBoxGreyed(frame);
      // Read while the run went on: the end of the run may have given them back since.
      if (!g_bSlowRunEnded) {
        buttonsStayedDisabled &= disabled;
        closeBoxStayedGreyed &= greyed;
      }
    }
    // The close box's message, sent and posted, while the run goes on.
    if (closesSent < 2 && GetTickCount() - start > DWORD(1000 * (closesSent + 1))) {
      // Goes out after 1 s and again after 2 s, well within the run. A sent message reaches the
      // window procedure directly, a posted one through the message queue, so both routes are
      // tried.
      SendMessageTimeoutA(frame, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, &ignored);
      PostMessageA(frame, WM_CLOSE, 0, 0);
      ++closesSent;
    }
    Sleep(100);
  }
  const DWORD elapsed = GetTickCount() - start;

  EXPECT_GT(elapsed, 5000u) << "the run must outlast Windows' hang limit for the test to mean anything";
  EXPECT_FALSE(everHung) << "Windows took the wizard for hung during the installation";
  EXPECT_TRUE(buttonsStayedDisabled);
  EXPECT_TRUE(closeBoxStayedGreyed);
  EXPECT_EQ(2, closesSent);
  // Fatal because front() below needs at least one reading.
  ASSERT_GE(positions.size(), 5u);
  for (size_t i = 1; i < positions.size(); ++i) EXPECT_LE(positions[i - 1], positions[i]) << "at reading " << i;
  EXPECT_LT(positions.front(), kSlowSteps) << "the bar moved only at the end";
  // Up to 15 different values are possible, 0 to 14; asking for 4 leaves room for a slow machine
  // that misses some.
  EXPECT_GE(std::set<int>(positions.begin(), positions.end()).size(), 4u) << "the bar did not move step by step";
  EXPECT_GE(files.size(), 4u) << "the file being placed was not shown as the run went";
  // rfind from position 0 returns 0 only if the name begins with "file ".
  for (const std::string& name : files)
    EXPECT_EQ(0u, name.rfind("file ", 0)) << "not a name the run gave: " << name;

  // The run has returned: the bar ends full, and nothing of the closes acted.
  wizard.Sync();
  // With FALSE, PBM_GETRANGE returns the upper limit, here the step total given to OnStepDone. A
  // hidden bar still answers.
  EXPECT_EQ(kSlowSteps, static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0)));
  EXPECT_EQ(kSlowSteps, static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)));
  EXPECT_FALSE(wizard.IsDone());
  EXPECT_EQ(nullptr, wizard.WaitForBox(500));
  EXPECT_EQ("ready", wizard.PageKind());
  EXPECT_EQ("&Finish >", wizard.ItemText(IDOK));
  EXPECT_EQ(StringOf(IDS_INSTALLED), PageText(wizard, IDC_READY_TEXT));
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_FALSE(IsCloseBoxGreyed(frame));
  wizard.Click(IDOK);
  EXPECT_EQ(IDOK, wizard.WaitForResult());
}

}  // namespace
