#include "wizard/FolderDlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/Elevation.h"
#include "tests/win/InProcessBoxWatcher.h"
#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"
#include "wizard/FolderEntries.h"

using namespace wizard_test;

namespace {

// What the note control must read when the page has no warning to give; the tests compare it with
// the control's text character by character.
const char kTemplateNote[] = "To install into a different folder, Click Browse, and select another one.";

using WizardFolderEntriesTest = WizardTestBase;

TEST_F(WizardFolderEntriesTest, CountsFilesAndFoldersButNotTheDots) {
  ASSERT_TRUE(m_tree.MakeFolders("empty"));
  ASSERT_TRUE(m_tree.MakeFile("mixed\\a.txt"));
  ASSERT_TRUE(m_tree.MakeFile("mixed\\.hidden"));
  ASSERT_TRUE(m_tree.MakeFolders("mixed\\sub\\deeper"));
  ASSERT_TRUE(m_tree.MakeFile("one\\TslyCap6.exe"));
  // MAX_PATH is 260 and includes the terminating null. A folder of 257 characters plus "\*" makes
  // 259, and with the null exactly 260, which still fits. One character more makes 260 plus the
  // null, 261, which does not.
  const std::string nearLimit = m_tree.MakeFolderOfLength(MAX_PATH - 3);  // + "\*" is 259 bytes
  const std::string overLimit = m_tree.MakeFolderOfLength(MAX_PATH - 2);  // + "\*" needs 261 bytes
  ASSERT_FALSE(nearLimit.empty());
  ASSERT_FALSE(overLimit.empty());
  // Both folders get a file, so the 0 expected for the longer one can only come from its length
  // and not from its being empty.
  ASSERT_TRUE(WriteFileBytes(nearLimit + "\\f", "x"));
  ASSERT_TRUE(WriteFileBytes(overLimit + "\\f", "x"));
  struct Case {
    std::string folder;
    int count;
  };
  // "mixed" counts 3: a.txt, .hidden and sub. A name that merely begins with a dot counts, and
  // "deeper" does not, because the count stays on one level.
  const Case cases[] = {
      {m_tree.PathOf("missing"), 0}, {m_tree.PathOf("empty"), 0}, {m_tree.PathOf("mixed"), 3},
      {m_tree.PathOf("one"), 1},     {nearLimit, 1},              {overLimit, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.count, CountFolderEntries(c.folder.c_str())) << c.folder;
}

class WizardFolderTest : public WizardTestBase {
 protected:
  std::string Label(int id) const { return WindowTextOf(GetDlgItem(m_page.m_hWnd, id)); }
  bool IsChecked(int id) const { return IsDlgButtonChecked(m_page.m_hWnd, id) == BST_CHECKED; }
  // A failed ASSERT here returns from Open only; the calling test carries on with the failure
  // recorded.
  void Open() { ASSERT_TRUE(m_page.Create(IDD_FOLDER, &m_host)); }

  // Declared before the page, so it is destroyed after it and the page never outlives the window
  // that holds it.
  CPageHost m_host;
  CFolderDlg m_page{m_settings};
};

TEST_F(WizardFolderTest, OpensOnTheStoredScopeAndFolder) {
  m_settings.m_bAllUsers = 1;
  Open();
  EXPECT_EQ(InstallDir(), Label(IDC_FOLDER));
  EXPECT_FALSE(IsChecked(IDC_CURRENT_USER));
  EXPECT_TRUE(IsChecked(IDC_ALL_USERS));
  EXPECT_EQ(kTemplateNote, Label(IDC_FOLDER_NOTE));

  // Constructed while the record still says all users and created after it says current user,
  // which shows that the scope is read on Create and not in the constructor.
  CFolderDlg currentUser{m_settings};
  m_settings.m_bAllUsers = 0;
  ASSERT_TRUE(currentUser.Create(IDD_FOLDER, &m_host));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(currentUser.m_hWnd, IDC_CURRENT_USER));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(currentUser.m_hWnd, IDC_ALL_USERS));
}

// ---------------------------------------------------------------------------
// The elevation offered to a person without administrator rights: the
// shield on the frame's Next while "All Users" is chosen, and Next handing
// the installation over to the routine that starts setup elevated.

bool AnswerNotElevated() { return false; }

// The shield states that BCM_SETSHIELD gave the frame's Next button, in order.
std::vector<LPARAM> g_shieldStates;
// The button's own procedure, which RecordShield calls on to and TearDown puts back.
WNDPROC g_nextButtonProc = nullptr;

// Notes each shield message and then passes it on like all others, so the button goes on working
// as usual.
LRESULT CALLBACK RecordShield(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x160C) g_shieldStates.push_back(lParam);  // BCM_SETSHIELD
  return CallWindowProcA(g_nextButtonProc, window, message, wParam, lParam);
}

struct ElevationRequest {
  std::string chosenFolder;
  bool allUsers = false;
  HWND owner = nullptr;
};
std::vector<ElevationRequest> g_requests;
bool g_bElevationStarts = false;

// Takes the place of the routine that starts setup elevated. It starts nothing, and keeps the
// arguments as copies so that they can be checked after the call.
bool StartElevatedStandIn(const CSetupSettings& settings, const CString& chosenFolder, HWND owner) {
  g_requests.push_back({chosenFolder.Str(), settings.m_bAllUsers != 0, owner});
  return g_bElevationStarts;
}

class WizardElevationOfferTest : public WizardFolderTest {
 protected:
  // The base comes first because it fills the settings. The host window already exists, being made
  // in its constructor, so its Next button can be subclassed here.
  void SetUp() override {
    WizardFolderTest::SetUp();
    g_shieldStates.clear();
    g_requests.clear();
    const HWND next = GetDlgItem(m_host.m_hWnd, IDOK);
    ASSERT_NE(nullptr, next);
    g_nextButtonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(next, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordShield)));
  }
  // Runs before the fixture's members are destroyed, so the button still exists and gets its
  // procedure back before the host goes. The null answer brings back the token's own, which later
  // tests would otherwise not see.
  void TearDown() override {
    SetWindowLongPtrA(GetDlgItem(m_host.m_hWnd, IDOK), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_nextButtonProc));
    SetElevationAnswer(nullptr);
  }
  // Sent, not posted: the page has handled the click when this returns.
  void Click(const CFolderDlg& page, int id) { SendMessageA(GetDlgItem(page.m_hWnd, id), BM_CLICK, 0, 0); }
};

TEST_F(WizardElevationOfferTest, NextCarriesTheShieldWhileAllUsersNeedsTheOfferedElevation) {
  struct Case {
    const char* what;
    bool elevated;  // the token's own answer, which under Wine is elevated
    bool routine;
    int elevatedStart;
    std::vector<LPARAM> shields;  // opened on the current user, then all users, current user, left
  };
  // The shield is TRUE only when all four conditions meet: no rights, a routine to call, a start
  // that was not itself elevated, and all users chosen. In "offered", opening gives FALSE, the
  // first click TRUE, the second FALSE, and leaving FALSE. The other rows lack one condition each,
  // yet still expect four messages.
  const Case cases[] = {
      {"offered", false, true, 0, {FALSE, TRUE, FALSE, FALSE}},
      {"with the rights", true, true, 0, {FALSE, FALSE, FALSE, FALSE}},
      {"no routine", false, false, 0, {FALSE, FALSE, FALSE, FALSE}},
      {"started through the prompt", false, true, 1, {FALSE, FALSE, FALSE, FALSE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_shieldStates.clear();
    SetElevationAnswer(c.elevated ? nullptr : AnswerNotElevated);
    m_settings.m_bAllUsers = 0;
    m_settings.m_bElevatedStart = c.elevatedStart;
    CFolderDlg page{m_settings, c.routine ? StartElevatedStandIn : nullptr};
    ASSERT_TRUE(page.Create(IDD_FOLDER, &m_host));
    Click(page, IDC_ALL_USERS);
    Click(page, IDC_CURRENT_USER);
    // Destroyed before the comparison, because the fourth state is sent on leaving the page.
    EXPECT_TRUE(page.DestroyWindow());
    EXPECT_EQ(c.shields, g_shieldStates);
  }
}

// MayGoOn returns false whether the elevated setup started or not, since this wizard must not go
// on to the next page either way. What differs is the handed-over flag and the message box that
// explains a refusal.
TEST_F(WizardElevationOfferTest, NextWithAllUsersAsksForTheStartOnceAndHandsOverOrSaysWhy) {
  SetElevationAnswer(AnswerNotElevated);
  for (const bool starts : {false, true}) {
    SCOPED_TRACE(starts ? "started" : "declined");
    g_requests.clear();
    g_bElevationStarts = starts;
    m_settings.m_bHandedOver = 0;
    CFolderDlg page{m_settings, StartElevatedStandIn};
    ASSERT_TRUE(page.Create(IDD_FOLDER, &m_host));
    Click(page, IDC_ALL_USERS);
    std::vector<in_process::BoxView> seen;
    {
      in_process::CBoxAnswerer watcher;
      EXPECT_FALSE(page.MayGoOn());
      // Fetched inside the block, as the answerer is gone after it.
      seen = watcher.Seen();
    }
    ASSERT_EQ(1u, g_requests.size());
    EXPECT_EQ("", g_requests[0].chosenFolder) << "no folder was browsed to";
    EXPECT_EQ(m_host.m_hWnd, g_requests[0].owner) << "the prompt belongs to the wizard";
    EXPECT_EQ(starts ? 1 : 0, m_settings.m_bHandedOver);
    if (starts) {
      // The streamed text is evaluated only if the check fails, so front() is not called on an
      // empty vector.
      EXPECT_TRUE(seen.empty()) << seen.front().text;
    } else {
      ASSERT_EQ(1u, seen.size());
      EXPECT_EQ(StringOf(IDS_ALL_USERS_NEEDS_ADMIN), seen[0].text);
    }
    EXPECT_TRUE(page.DestroyWindow());
  }

  // A folder chosen with Browse goes with the request; the current user
  // never asks.
  g_requests.clear();
  g_bElevationStarts = false;
  ASSERT_TRUE(m_tree.MakeFolders("chosen"));
  CFolderDlg page{m_settings, StartElevatedStandIn};
  ASSERT_TRUE(page.Create(IDD_FOLDER, &m_host));
  ASSERT_TRUE(page.TakeBrowsedFolder(m_tree.PathOf("chosen").c_str()));
  // The loop above left its page with all users chosen, so the record holds that scope and this
  // page opened on it; the click is needed to reach the current user.
  Click(page, IDC_CURRENT_USER);
  EXPECT_TRUE(page.MayGoOn());
  EXPECT_TRUE(g_requests.empty());
  Click(page, IDC_ALL_USERS);
  {
    in_process::CBoxAnswerer watcher;
    EXPECT_FALSE(page.MayGoOn());
  }
  ASSERT_EQ(1u, g_requests.size());
  // The folder is empty, so it is passed on as chosen, with no subfolder added.
  EXPECT_EQ(m_tree.PathOf("chosen"), g_requests[0].chosenFolder);
  EXPECT_TRUE(page.DestroyWindow());
}

// The warning needs both an earlier installation and a folder with TslyCap6.exe in it. The same
// folder gives no warning on a fresh install, and a folder with only readme.txt gives none either.
TEST_F(WizardFolderTest, NoteWarnsOfAPreviousCopyOnlyWhenSetupFoundAnEarlierInstallation) {
  ASSERT_TRUE(m_tree.MakeFile("app\\Tessaly 6\\TslyCap6.exe"));
  ASSERT_TRUE(m_tree.MakeFile("other\\readme.txt"));
  struct Case {
    int freshInstall;
    const char* folder;
    bool warns;
  };
  for (const Case c : {Case{0, "app\\Tessaly 6", true}, Case{1, "app\\Tessaly 6", false}, Case{0, "other", false},
                       Case{0, "missing", false}}) {
    SCOPED_TRACE(std::string(c.folder) + (c.freshInstall ? ", fresh" : ", earlier installation"));
    m_settings.m_bFreshInstall = c.freshInstall;
    m_settings.m_strInstallDir = m_tree.PathOf(c.folder).c_str();
    CFolderDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_FOLDER, &m_host));
    EXPECT_EQ(c.warns ? StringOf(IDS_PREVIOUS_COPY) : kTemplateNote, WindowTextOf(GetDlgItem(page.m_hWnd, IDC_FOLDER_NOTE)));
  }
}

TEST_F(WizardFolderTest, LeavingStoresTheScopeChosen) {
  struct Case {
    int before;
    int click;  // 0: none
    int stored;
  };
  // In the first case the record stays 0 after the click and turns 1 when the window is destroyed.
  // The last two make no click and must store the scope they opened with.
  for (const Case c : {Case{0, IDC_ALL_USERS, 1}, Case{1, IDC_CURRENT_USER, 0}, Case{1, 0, 1}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.click);
    m_settings.m_bAllUsers = c.before;
    CFolderDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_FOLDER, &m_host));
    if (c.click != 0) SendMessageA(GetDlgItem(page.m_hWnd, c.click), BM_CLICK, 0, 0);
    EXPECT_EQ(c.before, m_settings.m_bAllUsers) << "nothing stored before the page is left";
    EXPECT_TRUE(page.DestroyWindow());
    EXPECT_EQ(c.stored, m_settings.m_bAllUsers);
    EXPECT_EQ(nullptr, page.m_hWnd);
  }
}

TEST_F(WizardFolderTest, BrowsedFolderIsTakenAsItIsOrGetsASubfolderOrIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // made below the chosen folder "pick"
    bool makeFolder;
    const char* destination;  // below the tree; null: refused, the destination stays
    bool folderRemains;
  };
  // An empty or missing folder, or one with TslyCap6.exe, is taken as it is. Other contents, even
  // a lone subfolder, lead to "Tessaly 6" below it. TslyCap.exe or TslyCap5.exe means refusal, and
  // this outranks TslyCap6.exe beside it. A missing folder is accepted but not created.
  const Case cases[] = {
      {"other contents", {"notes.txt"}, true, "pick\\Tessaly 6", true},
      {"only a subfolder", {"sub\\x.txt"}, true, "pick\\Tessaly 6", true},
      {"this version", {"TslyCap6.exe", "notes.txt"}, true, "pick", true},
      {"empty folder", {}, true, "pick", true},
      {"missing folder", {}, false, "pick", false},
      {"version 4", {"TslyCap.exe"}, true, nullptr, true},
      {"version 5", {"TslyCap5.exe"}, true, nullptr, true},
      {"version 5 beside this version", {"TslyCap5.exe", "TslyCap6.exe"}, true, nullptr, true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before put there; for "missing folder" nothing is made again.
    RemoveFolderTree(m_tree.PathOf("pick"));
    if (c.makeFolder) {
      ASSERT_TRUE(m_tree.MakeFolders("pick"));
    }
    for (const std::string& file : c.files) ASSERT_TRUE(m_tree.MakeFile("pick\\" + file));
    // Different for each case, so a destination left over from the case before cannot pass for an
    // unchanged one.
    const std::string before = "C:\\Before\\" + std::string(c.name);
    m_settings.m_strInstallDir = before.c_str();
    // The page is already open and the record was changed behind its back, so the control is set
    // by hand to match.
    m_page.GetDlgItem(IDC_FOLDER)->SetWindowText(before.c_str());

    CBoxAnswerer boxes;
    const bool taken = m_page.TakeBrowsedFolder(m_tree.PathOf("pick").c_str());

    const std::vector<BoxView> seen = boxes.Seen();
    const std::string expected = c.destination ? m_tree.PathOf(c.destination) : before;
    EXPECT_EQ(c.destination != nullptr, taken);
    EXPECT_EQ(expected, m_settings.m_strInstallDir.Str());
    EXPECT_EQ(expected, Label(IDC_FOLDER));
    EXPECT_EQ(c.folderRemains, m_tree.Exists("pick"));
    if (c.destination != nullptr) {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(1u, seen.size());
      EXPECT_EQ(StringOf(IDS_OLD_VERSION_FOLDER), seen[0].text);
      EXPECT_EQ("Tessaly Setup", seen[0].title);
      EXPECT_EQ(std::vector<int>{IDOK}, seen[0].buttons);
    }
  }
}

TEST_F(WizardFolderTest, NoteFollowsTheBrowsedFolderAfterAnEarlierInstallation) {
  ASSERT_TRUE(m_tree.MakeFile("copy\\TslyCap6.exe"));
  ASSERT_TRUE(m_tree.MakeFolders("new"));
  // The warning must appear for "copy" and go again for "new" after an earlier installation, and
  // not appear at all on a first one.
  for (int fresh : {0, 1}) {
    SCOPED_TRACE(fresh ? "first installation" : "earlier installation");
    m_settings.m_bFreshInstall = fresh;
    CFolderDlg page{m_settings};
    ASSERT_TRUE(page.Create(IDD_FOLDER, &m_host));
    ASSERT_TRUE(page.TakeBrowsedFolder(m_tree.PathOf("copy").c_str()));
    EXPECT_EQ(fresh ? kTemplateNote : StringOf(IDS_PREVIOUS_COPY), WindowTextOf(GetDlgItem(page.m_hWnd, IDC_FOLDER_NOTE)));
    ASSERT_TRUE(page.TakeBrowsedFolder(m_tree.PathOf("new").c_str()));
    EXPECT_EQ(kTemplateNote, WindowTextOf(GetDlgItem(page.m_hWnd, IDC_FOLDER_NOTE)));
  }
}

// What a cancelled browser showed.
struct CancelledBrowser {
  bool m_bSeen = false;
  bool m_bFolderExistedMeanwhile = false;
  std::string m_strTexts;
};

// Runs the page's Browse with the shell's folder browser opened for real,
// and cancels the browser from another thread.
CancelledBrowser BrowseAndCancel(CFolderDlg& page, const std::string& destination) {
  CancelledBrowser seen;
  std::atomic<bool> sawBrowser{false};
  std::atomic<bool> folderExistedMeanwhile{false};
  // A plain string is enough: the driver alone writes it, and it is read only after join.
  std::string browserTexts;
  // Taken here because the browser's windows belong to the thread that calls OnBrowse, not to the
  // driver that looks for them.
  const DWORD testThread = GetCurrentThreadId();
  // Started before OnBrowse, which does not return until the browser is closed.
  std::thread driver([&] {
    HWND browser = nullptr;
    WaitUntil(kWindowWaitMs, [&] {
      EnumThreadWindows(
          testThread,
          [](HWND window, LPARAM found) -> BOOL {
            // Passes over windows that are hidden, no dialogs or without an owner; the first that
            // remains is taken and ends the enumeration.
            if (!IsWindowVisible(window) || !IsDialogWindow(window) || GetWindow(window, GW_OWNER) == nullptr)
              return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&browser));
      return browser != nullptr;
    });
    if (browser == nullptr) {
      // The page's Browse waits in the shell's modal loop for a browser that
      // did not show; nothing else would end it.
      std::fprintf(stderr, "FAILED: the folder browser did not show within 10 s\n");
      // TerminateProcess does not flush the C streams, so the message is flushed first.
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    sawBrowser = true;
    // Checked while the browser is still open, because a folder made just for it is removed after
    // the cancel.
    folderExistedMeanwhile = PathExists(destination);
    for (HWND child = GetWindow(browser, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      browserTexts += WindowTextOf(child) + "|";
    // Posted, so the driver does not wait on the modal loop that this click ends.
    PostMessageA(GetDlgItem(browser, IDCANCEL), BM_CLICK, 0, 0);
  });
  page.OnBrowse();
  driver.join();
  seen.m_bSeen = sawBrowser;
  seen.m_bFolderExistedMeanwhile = folderExistedMeanwhile;
  seen.m_strTexts = browserTexts;
  return seen;
}

// A destination that did not exist is made for the browser and goes
// again; one that existed before, empty, stays.
TEST_F(WizardFolderTest, CancelledBrowserChangesNothing) {
  ASSERT_TRUE(m_tree.MakeFolders("app"));
  Open();
  // The order matters: the folder made in the second round stays, so the round without one has to
  // come first.
  for (bool existedBefore : {false, true}) {
    SCOPED_TRACE(existedBefore ? "an empty destination folder was there" : "no destination folder was there");
    if (existedBefore) {
      ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
    }
    const CancelledBrowser seen = BrowseAndCancel(m_page, InstallDir());
    EXPECT_TRUE(seen.m_bSeen);
    EXPECT_TRUE(seen.m_bFolderExistedMeanwhile) << "made so that the browser can select it";
    EXPECT_NE(std::string::npos, seen.m_strTexts.find(StringOf(IDS_BROWSE_TITLE))) << seen.m_strTexts;
    EXPECT_EQ(existedBefore, PathExists(InstallDir()));
    EXPECT_EQ(InstallDir(), m_settings.m_strInstallDir.Str());
    EXPECT_EQ(InstallDir(), Label(IDC_FOLDER));
  }
}

}  // namespace
