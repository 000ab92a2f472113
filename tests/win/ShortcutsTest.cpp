#include "install/Shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/SetupLog.h"
#include "core/SetupSettings.h"
#include "framework/ComApartment.h"
#include "framework/Handles.h"
#include "tests/win/InProcessBoxWatcher.h"
#include "tests/support/ShellFolders.h"
#include "tests/win/ShellLinkStandIn.h"

namespace fs = std::filesystem;

namespace {

using namespace shell_folders;

// Binary mode keeps CR LF as it is in the file, which ReadLogLines depends on. A file that cannot
// be opened gives an empty string, so callers cannot tell a missing file from an empty one.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first check a
  // missing path would pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Names of what a folder holds, sorted.
std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overload a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
    names.push_back(entry.path().filename().string());
  // The directory iterator promises no order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a fresh folder tree, dummy installed files and plain settings: group "Tessaly
// 6", current user, no desktop or startup link. Tests change only the settings they are about.
class ShortcutsTest : public ::testing::Test {
 protected:
  // Setup holds one for its whole run; the shortcuts need it.
  const CComApartment m_apartment;
  void SetUp() override {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    // The process ID and tick count keep test processes that run side by side apart. GetTempPathA
    // ends its result with a backslash, so none is added.
    m_root = std::string(temp) + "tsl-links-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount());
    m_installDir = m_root + "\\install";
    // Parents stand before their children because create_directories returns true only if it made
    // something: with "user\\Programs" first, the later "user" would fail the assertion. For the
    // same reason a tree left over from another run is noticed.
    for (const char* folder : {"install", "user", "user\\Programs", "user\\Desktop", "user\\Startup", "common",
                               "common\\Programs", "common\\Desktop", "common\\Startup"})
      ASSERT_TRUE(fs::create_directories(m_root + "\\" + folder)) << folder;
    // The links need targets that exist; the content, each file's own name, does not matter.
    for (const char* name : {"TslyCap6.exe", "TslyCap6Man.chm", "readme.txt", "TslUnInst.exe"})
      std::ofstream(m_installDir + "\\" + name) << name;

    m_folders = std::make_unique<CTestShellFolders>(m_root);
    m_settings = CSetupSettings();
    m_settings.m_strInstallDir = m_installDir.c_str();
    m_settings.m_strGroupName = "Tessaly 6";
    m_settings.m_bDesktopIcon = 0;
    m_settings.m_bAutoStart = 0;
    m_settings.m_bAllUsers = 0;
  }

  void TearDown() override {
    // The shell folders object goes before the tree whose root it was given. The error_code
    // overload below keeps a file that cannot be deleted from throwing out of TearDown.
    m_folders.reset();
    std::error_code error;
    fs::remove_all(m_root, error);
  }

  std::string UserPrograms() const { return m_folders->UserPrograms(); }
  std::string UserDesktop() const { return m_folders->UserDesktop(); }
  std::string UserStartup() const { return m_folders->UserStartup(); }
  std::string CommonPrograms() const { return m_folders->CommonPrograms(); }
  std::string CommonDesktop() const { return m_folders->CommonDesktop(); }
  std::string CommonStartup() const { return m_folders->CommonStartup(); }
  std::string Installed(const char* name) const { return m_installDir + "\\" + name; }
  std::string LogPath() const { return m_installDir + "\\TslUnInst.log"; }

  // The install log's lines; every line must end in CR LF.
  std::vector<std::string> ReadLogLines() const {
    const std::string bytes = ReadFileBytes(LogPath());
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass takes the text up to the next CR LF and steps over those two bytes. For
    // "a\r\nb\r\n" start goes 0, 3, 6 and ends equal to the size; an unfinished last line leaves
    // it short, which the check below reports. A missing log gives no lines and no failure.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(bytes.size(), start) << "a line without CR LF at the end of the log";
    return lines;
  }

  // The four links of a group folder, in the order they are made.
  static std::vector<std::string> GroupLinks(const std::string& groupDir) {
    // ExpectGroupLinks picks these by index, and the log checks rely on the same order: program,
    // help, readme, uninstaller.
    return {groupDir + "\\Tessaly 6.lnk", groupDir + "\\Tessaly 6 Help.lnk", groupDir + "\\Read about Tessaly 6.lnk",
            groupDir + "\\Uninstall Tessaly 6.lnk"};
  }

  // Checks a saved link against what it must hold.
  void ExpectLink(const std::string& linkPath, const std::string& target, const char* workingDir) const {
    SCOPED_TRACE(linkPath);
    const LinkContents link = ReadLink(linkPath);
    // A fatal failure here leaves only this helper; the calling test goes on to its next check.
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(target, link.path);
    EXPECT_EQ(workingDir, link.workingDir);
    EXPECT_EQ("", link.description);
    EXPECT_EQ("", link.arguments);
  }

  void ExpectGroupLinks(const std::string& groupDir) const {
    const std::vector<std::string> links = GroupLinks(groupDir);
    // The link must hold the variable's name unexpanded, so that it is resolved for whoever starts
    // the program. The other three links have no working folder.
    ExpectLink(links[0], Installed("TslyCap6.exe"), "%APPDATA%");
    ExpectLink(links[1], Installed("TslyCap6Man.chm"), "");
    ExpectLink(links[2], Installed("readme.txt"), "");
    ExpectLink(links[3], Installed("TslUnInst.exe"), "");
  }

  CSetupSettings m_settings;
  std::string m_root;
  std::unique_ptr<CTestShellFolders> m_folders;
  std::string m_installDir;
};

// Feeds in a group name with blanks and line ends around it, forward slashes and a trailing slash.
// It must come out as a clean two-level path, with both optional links made as well.
TEST_F(ShortcutsTest, CurrentUserSetMakesTheNestedGroupAndEveryLinkInOrder) {
  m_settings.m_strGroupName = " \t Corvantis/Tessaly 6/ \r\n";
  m_settings.m_bDesktopIcon = 1;
  m_settings.m_bAutoStart = 1;

  CreateShortcutSet(m_settings);

  // The cleaned name is written back into the settings: outer white space and the trailing slash
  // are gone and the inner slash has become a backslash.
  EXPECT_EQ(CString("Corvantis\\Tessaly 6"), m_settings.m_strGroupName);
  EXPECT_EQ(0, m_settings.m_bAllUsers);
  const std::string groupDir = UserPrograms() + "\\Corvantis\\Tessaly 6";
  EXPECT_TRUE(IsFolder(groupDir));
  EXPECT_EQ(std::vector<std::string>{"Corvantis"}, ListFolder(UserPrograms()));
  EXPECT_EQ(std::vector<std::string>{"Tessaly 6"}, ListFolder(UserPrograms() + "\\Corvantis"));
  // ListFolder sorts by character code, so "Tessaly 6 Help.lnk" comes before "Tessaly 6.lnk": a
  // space is lower than a dot.
  EXPECT_EQ((std::vector<std::string>{"Read about Tessaly 6.lnk", "Tessaly 6 Help.lnk", "Tessaly 6.lnk",
                                      "Uninstall Tessaly 6.lnk"}),
            ListFolder(groupDir));
  ExpectGroupLinks(groupDir);
  ExpectLink(UserDesktop() + "\\Tessaly 6.lnk", Installed("TslyCap6.exe"), "%APPDATA%");
  ExpectLink(UserStartup() + "\\Tessaly 6.lnk", Installed("TslyCap6.exe"), "%APPDATA%");
  for (const std::string& common : {CommonPrograms(), CommonDesktop(), CommonStartup()})
    EXPECT_TRUE(ListFolder(common).empty()) << common;

  // Two folder levels were made, but the log gets one record, for the full group path.
  std::vector<std::string> expected = {"Made Dir: " + groupDir};
  for (const std::string& link : GroupLinks(groupDir)) expected.push_back("Shell Link: " + link);
  expected.push_back("Shell Link: " + UserDesktop() + "\\Tessaly 6.lnk");
  expected.push_back("Shell Link: " + UserStartup() + "\\Tessaly 6.lnk");
  EXPECT_EQ(expected, ReadLogLines());
}

TEST_F(ShortcutsTest, DesktopAndStartupLinksFollowTheirOptions) {
  struct Case {
    int desktop;
    int autoStart;
  };
  // Both options together are covered by the test above, so only neither and each alone are run
  // here.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE("desktop " + std::to_string(c.desktop) + ", autostart " + std::to_string(c.autoStart));
    DeleteFileA(LogPath().c_str());
    // Removes what an earlier case made, so that the file checks at the end speak for this case
    // alone.
    for (const std::string& folder : {UserDesktop(), UserStartup()}) {
      std::error_code error;
      fs::remove(folder + "\\Tessaly 6.lnk", error);
    }
    m_settings.m_bDesktopIcon = c.desktop;
    m_settings.m_bAutoStart = c.autoStart;

    CreateShortcutSet(m_settings);

    const std::string groupDir = UserPrograms() + "\\Tessaly 6";
    // The group folder stays from case to case, so the second and third runs find it in place; the
    // record is expected all the same.
    std::vector<std::string> expected = {"Made Dir: " + groupDir};
    for (const std::string& link : GroupLinks(groupDir)) expected.push_back("Shell Link: " + link);
    if (c.desktop) expected.push_back("Shell Link: " + UserDesktop() + "\\Tessaly 6.lnk");
    if (c.autoStart) expected.push_back("Shell Link: " + UserStartup() + "\\Tessaly 6.lnk");
    EXPECT_EQ(expected, ReadLogLines());
    EXPECT_EQ(c.desktop != 0, IsFile(UserDesktop() + "\\Tessaly 6.lnk"));
    EXPECT_EQ(c.autoStart != 0, IsFile(UserStartup() + "\\Tessaly 6.lnk"));
  }
}

TEST_F(ShortcutsTest, AllUsersSetUsesTheCommonFolders) {
  m_settings.m_bAllUsers = 1;
  m_settings.m_bDesktopIcon = 1;
  m_settings.m_bAutoStart = 1;

  CreateShortcutSet(m_settings);

  EXPECT_EQ(1, m_settings.m_bAllUsers);
  const std::string groupDir = CommonPrograms() + "\\Tessaly 6";
  ExpectGroupLinks(groupDir);
  ExpectLink(CommonDesktop() + "\\Tessaly 6.lnk", Installed("TslyCap6.exe"), "%APPDATA%");
  ExpectLink(CommonStartup() + "\\Tessaly 6.lnk", Installed("TslyCap6.exe"), "%APPDATA%");
  for (const std::string& user : {UserPrograms(), UserDesktop(), UserStartup()})
    EXPECT_TRUE(ListFolder(user).empty()) << user;
  const std::vector<std::string> log = ReadLogLines();
  // One folder record, four group links, the desktop link and the startup link, which is the last
  // at index 6.
  ASSERT_EQ(7u, log.size());
  EXPECT_EQ("Made Dir: " + groupDir, log[0]);
  EXPECT_EQ("Shell Link: " + CommonStartup() + "\\Tessaly 6.lnk", log[6]);
}

// A Common Programs value of fewer than four characters counts as unusable: none at all, "", "C:"
// and "C:\\" fall back, while "prog" with exactly four is used. The fallback covers the whole set,
// so the desktop link moves to the user's desktop too, although the common desktop's own entry was
// not changed.
TEST_F(ShortcutsTest, ShortCommonProgramsFallsBackToTheCurrentUserForGood) {
  // Relative to the current folder, so that a 4-character value names a test folder.
  char savedCurrentDir[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof savedCurrentDir, savedCurrentDir);
  // This is state of the whole process. The relative "prog" paths below, in the checks as well,
  // resolve only while it is set, and it must be put back before TearDown, as Windows does not
  // remove a process's current folder.
  ASSERT_TRUE(SetCurrentDirectoryA(m_root.c_str()));
  ASSERT_TRUE(CreateDirectoryA((m_root + "\\prog").c_str(), nullptr));

  struct Case {
    const char* commonPrograms;  // null: no such value
    bool fallsBack;
  };
  for (const Case c : {Case{nullptr, true}, Case{"", true}, Case{"C:", true}, Case{"C:\\", true},
                       Case{"prog", false}}) {
    SCOPED_TRACE(c.commonPrograms ? std::string("\"") + c.commonPrograms + "\"" : std::string("no value"));
    if (c.commonPrograms)
      SetShellFolder(HKEY_LOCAL_MACHINE, "Common Programs", c.commonPrograms);
    else
      DeleteShellFolder(HKEY_LOCAL_MACHINE, "Common Programs");
    DeleteFileA(LogPath().c_str());
    std::error_code error;
    // Clears the places that more than one case writes to. remove_all works on single files as
    // well, and on paths that are not there.
    fs::remove_all(UserPrograms() + "\\Tessaly 6", error);
    fs::remove_all(UserDesktop() + "\\Tessaly 6.lnk", error);
    fs::remove_all(CommonDesktop() + "\\Tessaly 6.lnk", error);
    // Set anew for each case, because a fallback leaves 0 behind in the settings.
    m_settings.m_bAllUsers = 1;
    m_settings.m_bDesktopIcon = 1;

    CreateShortcutSet(m_settings);

    EXPECT_EQ(c.fallsBack ? 0 : 1, m_settings.m_bAllUsers);
    // The group path is built from the registry value as it stands, so the links and the log show
    // the relative path, not a full one.
    const std::string groupDir = c.fallsBack ? UserPrograms() + "\\Tessaly 6" : "prog\\Tessaly 6";
    const std::string desktopLink = (c.fallsBack ? UserDesktop() : CommonDesktop()) + "\\Tessaly 6.lnk";
    ExpectGroupLinks(groupDir);
    ExpectLink(desktopLink, Installed("TslyCap6.exe"), "%APPDATA%");
    EXPECT_EQ(c.fallsBack, !IsFile(CommonDesktop() + "\\Tessaly 6.lnk"));
    const std::vector<std::string> log = ReadLogLines();
    // One folder record, four group links and the desktop link; autostart is off here, so the
    // desktop link is last at index 5.
    ASSERT_EQ(6u, log.size());
    EXPECT_EQ("Made Dir: " + groupDir, log[0]);
    EXPECT_EQ("Shell Link: " + desktopLink, log[5]);
  }
  SetCurrentDirectoryA(savedCurrentDir);
}

// A failed group folder must not stop the rest of the set: the four group links fail without a
// record, and the desktop and startup links are still made.
TEST_F(ShortcutsTest, GroupFolderThatCannotBeMadeGetsItsRecordButNoLinks) {
  m_settings.m_strGroupName = "Corvantis/Tessaly 6";
  m_settings.m_bDesktopIcon = 1;
  m_settings.m_bAutoStart = 1;
  ASSERT_TRUE(CreateDirectoryA((UserPrograms() + "\\Corvantis").c_str(), nullptr));
  const std::string groupDir = UserPrograms() + "\\Corvantis\\Tessaly 6";
  // A file of that name blocks the folder's creation, and no link can be saved beneath it.
  std::ofstream(groupDir) << "a file where the group folder belongs";

  CreateShortcutSet(m_settings);

  EXPECT_TRUE(IsFile(groupDir));
  ExpectLink(UserDesktop() + "\\Tessaly 6.lnk", Installed("TslyCap6.exe"), "%APPDATA%");
  ExpectLink(UserStartup() + "\\Tessaly 6.lnk", Installed("TslyCap6.exe"), "%APPDATA%");
  // The folder record is written even though the folder could not be made, so "Made Dir" in the
  // log does not prove that the folder exists.
  EXPECT_EQ((std::vector<std::string>{"Made Dir: " + groupDir, "Shell Link: " + UserDesktop() + "\\Tessaly 6.lnk",
                                      "Shell Link: " + UserStartup() + "\\Tessaly 6.lnk"}),
            ReadLogLines());
}

TEST_F(ShortcutsTest, RunningTheSetTwiceUsesTheCallersApartmentAndLeavesNoneOfItsOwn) {
  // Run in a process of its own (as CTest does), so that no other test's
  // COM calls count.
  CreateShortcutSet(m_settings);
  CreateShortcutSet(m_settings);

  const std::string groupDir = UserPrograms() + "\\Tessaly 6";
  ExpectGroupLinks(groupDir);
  // Two runs of one folder record and four links each: the second run overwrites the links but
  // appends to the log.
  EXPECT_EQ(10u, ReadLogLines().size());
  // Leaving the fixture's apartment ends COM on the thread: the set entered
  // none of its own, so the thread may now join the other kind.
  CoUninitialize();
  // S_OK means that this is the thread's first entry. An apartment-threaded entry still open would
  // give RPC_E_CHANGED_MODE instead.
  EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  CoUninitialize();
  ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));  // for the fixture to leave again
}

// CreateShortcut does not enter COM for its caller. The result also depends on no thread of the
// process being in the multithreaded apartment, since a thread that never initialized COM would
// count as part of it.
TEST_F(ShortcutsTest, ThreadOutsideAnyApartmentGetsTheFailureAndNoLink) {
  const std::string target = Installed("TslyCap6.exe");
  const std::string link = UserDesktop() + "\\outside.lnk";
  // Starts as a success, so the check below fails if the thread never stores a result.
  HRESULT hr = S_OK;
  std::thread outside([&] { hr = CreateShortcut(m_settings, target.c_str(), link.c_str(), nullptr); });
  // The join must come before hr is read: it is what makes the other thread's write visible here.
  outside.join();
  EXPECT_EQ(CO_E_NOTINITIALIZED, hr);
  EXPECT_FALSE(IsFile(link));
  EXPECT_TRUE(ReadLogLines().empty());
}

// A quote at both ends, at the start only and at the end only must each be removed, so one end
// does not depend on the other.
TEST_F(ShortcutsTest, QuotedTargetGivesTheSameLinkAsThePlainOne) {
  const std::string target = Installed("TslyCap6.exe");
  const std::string plainLink = UserDesktop() + "\\plain.lnk";
  ASSERT_EQ(S_OK, CreateShortcut(m_settings, target.c_str(), plainLink.c_str(), "%APPDATA%"));
  for (const std::string& quoted : {"\"" + target + "\"", "\"" + target, target + "\""}) {
    SCOPED_TRACE(quoted);
    // The same file is overwritten on each pass, and every pass checks it anew.
    const std::string quotedLink = UserDesktop() + "\\quoted.lnk";
    ASSERT_EQ(S_OK, CreateShortcut(m_settings, quoted.c_str(), quotedLink.c_str(), "%APPDATA%"));
    ExpectLink(quotedLink, target, "%APPDATA%");
    // Byte for byte the same but for the folder times that the shell stores
    // with the target's item list: the same length.
    EXPECT_EQ(ReadFileBytes(plainLink).size(), ReadFileBytes(quotedLink).size());
  }
}

TEST_F(ShortcutsTest, UnsavedLinksWriteNoRecord) {
  const std::string target = Installed("TslyCap6.exe");
  // The shell takes 260 wide characters with the terminator: 259 fit.
  const std::string folder = m_root + "\\long";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const auto linkOfLength = [&](size_t length) {
    // The 5 stands for the backslash and ".lnk". With a folder of 40 characters and a length of
    // 259 this gives 214 times 'n': 40 + 1 + 214 + 4 = 259.
    return folder + "\\" + std::string(length - folder.size() - 5, 'n') + ".lnk";
  };
  const std::string fits = linkOfLength(259);
  ASSERT_EQ(259u, fits.size());
  EXPECT_EQ(S_OK, CreateShortcut(m_settings, target.c_str(), fits.c_str(), nullptr));
  ExpectLink(fits, target, "");

  // Too long for the shell: refused before anything is written.
  const HRESULT tooLong = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  // 260 is the first length that no longer fits, 300 is well past it; both must give the same
  // error and leave no file.
  for (const std::string& link : {linkOfLength(260), linkOfLength(300)}) {
    EXPECT_EQ(tooLong, CreateShortcut(m_settings, target.c_str(), link.c_str(), nullptr)) << link.size();
    EXPECT_FALSE(IsFile(link));
  }
  // The shell's own failure to save.
  const std::string missingFolder = m_root + "\\no such folder\\x.lnk";
  const HRESULT hr = CreateShortcut(m_settings, target.c_str(), missingFolder.c_str(), nullptr);
  // Only failure as such is checked, since the code comes from the shell and not from the function
  // under test.
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_FALSE(IsFile(missingFolder));

  // Four links were tried and one was saved, so there is one record.
  EXPECT_EQ(std::vector<std::string>{"Shell Link: " + fits}, ReadLogLines());
  // The folder holds just the link that fitted, so the overlong names were not cut short and saved
  // under another name.
  EXPECT_EQ(std::vector<std::string>{fits.substr(folder.size() + 1)}, ListFolder(folder));
}

// Through a stand-in of the shell's link class that fails chosen calls.
class ShortcutsStandInTest : public ShortcutsTest {
 protected:
  void SetUp() override {
    ShortcutsTest::SetUp();
    // Without the registration the tests would run against the real link: faults would do nothing
    // and calls would stay empty.
    ASSERT_TRUE(m_standIn.IsActive());
  }
  // Built after the base fixture's apartment and destroyed before it, so its own CoInitialize and
  // CoUninitialize nest inside that apartment.
  ShellLinkStandInRegistration m_standIn;
};

// A quiet run has nobody to answer a box: the failures go to the run log
// with the answer taken, and the link is saved all the same.
TEST_F(ShortcutsStandInTest, QuietRunShowsNoBoxAndLogsTheFailures) {
  // Two different codes, so that the log shows which failure is which: E_FAIL prints as 2147500037
  // (0x80004005) and E_OUTOFMEMORY as 2147942414 (0x8007000E).
  m_standIn.faults.setPath = E_FAIL;
  m_standIn.faults.setDescription = E_OUTOFMEMORY;
  m_settings.m_bQuiet = 1;
  m_settings.m_bSilent = 1;
  // This run log is a different file from the install log that ReadLogLines reads.
  const std::string runLog = m_root + "\\run.log";
  ASSERT_TRUE(OpenSetupLog(runLog.c_str(), LogRole::kSetup));
  const std::string link = UserDesktop() + "\\quiet.lnk";
  HRESULT hr = E_UNEXPECTED;
  std::vector<in_process::BoxView> seen;
  {
    in_process::CBoxAnswerer watcher;
    hr = CreateShortcut(m_settings, Installed("TslyCap6.exe").c_str(), link.c_str(), nullptr);
    seen = watcher.Seen();
  }
  // Closed first, so that the file read back below is complete.
  CloseSetupLog();
  EXPECT_EQ(S_OK, hr);
  // The message is evaluated only if the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(seen.empty()) << seen.front().text;
  EXPECT_TRUE(IsFile(link));
  const std::string log = ReadFileBytes(runLog);
  // The pieces leave out the target's path, which changes with each run's temporary folder. Each
  // is searched for on its own, so their order in the log is not checked.
  for (const char* piece :
       {"setup: FAILED: set the shortcut's target \"", "\": error 2147500037",
        "setup: Message box not shown (quiet run): \"SetPath failed!\"; answer taken: OK",
        "setup: FAILED: set the shortcut's description \"", "\": error 2147942414",
        "setup: Message box not shown (quiet run): \"SetDescription failed!\"; answer taken: OK",
        "setup: Shortcut made: "})
    EXPECT_NE(std::string::npos, log.find(piece)) << piece << "\n--- log:\n" << log;
}

// Neither setter's failure ends the work: each shows its own box, and the function still saves the
// link, records it and returns S_OK.
TEST_F(ShortcutsStandInTest, FailedSetPathOrSetDescriptionShowsItsBoxAndTheLinkIsStillSaved) {
  struct Case {
    HRESULT setPath;
    HRESULT setDescription;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {E_FAIL, S_OK, {"SetPath failed!"}},
      {S_OK, E_OUTOFMEMORY, {"SetDescription failed!"}},
      {E_INVALIDARG, E_FAIL, {"SetPath failed!", "SetDescription failed!"}},
      {S_FALSE, S_OK, {}},  // a target not found yet is no failure
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    m_standIn.faults.setPath = c.setPath;
    m_standIn.faults.setDescription = c.setDescription;
    // The number goes up only here, after the trace above has used it, so trace and file name
    // carry the same case number.
    const std::string link = UserDesktop() + "\\case" + std::to_string(n++) + ".lnk";
    // Starts as a failure, so S_OK below can only come from the call.
    HRESULT hr = E_UNEXPECTED;
    std::vector<in_process::BoxView> seen;
    {
      in_process::CBoxAnswerer watcher;
      hr = CreateShortcut(m_settings, Installed("TslyCap6.exe").c_str(), link.c_str(), "%APPDATA%");
      // Read while the watcher still exists; the block then ends it before the next case starts
      // its own.
      seen = watcher.Seen();
    }
    EXPECT_EQ(S_OK, hr);
    // Must be fatal, because the loop below uses the index of seen for c.boxes as well. The boxes
    // are compared in order: with both faults set, SetPath's comes first.
    ASSERT_EQ(c.boxes.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(c.boxes[i], seen[i].text);
      EXPECT_EQ("Tessaly Setup", seen[i].title);
    }
    EXPECT_TRUE(IsFile(link));
    const std::vector<std::string> log = ReadLogLines();
    ASSERT_FALSE(log.empty());
    // The log is not cleared between the cases, so this case's record is the last line.
    EXPECT_EQ("Shell Link: " + link, log.back());
  }
  EXPECT_EQ(4u, ReadLogLines().size());
}

// Failures before there is a link to fill in go back to the caller unchanged, with no box, no file
// and no record, unlike the setter failures above.
TEST_F(ShortcutsStandInTest, FailedCreationOrQueryReturnsItsResultAndRecordsNothing) {
  struct Case {
    HRESULT create;
    HRESULT queryPersist;
    HRESULT expected;
  };
  for (const Case c : {Case{E_OUTOFMEMORY, S_OK, E_OUTOFMEMORY}, Case{REGDB_E_CLASSNOTREG, S_OK, REGDB_E_CLASSNOTREG},
                       Case{S_OK, E_NOINTERFACE, E_NOINTERFACE}}) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned long>(c.expected)));
    // Both faults are set each time because the struct keeps its values from case to case.
    m_standIn.faults.create = c.create;
    m_standIn.faults.queryPersist = c.queryPersist;
    const std::string link = UserDesktop() + "\\Tessaly 6.lnk";
    in_process::CBoxAnswerer watcher;
    EXPECT_EQ(c.expected, CreateShortcut(m_settings, Installed("TslyCap6.exe").c_str(), link.c_str(), "%APPDATA%"));
    EXPECT_FALSE(IsFile(link));
    EXPECT_TRUE(watcher.Seen().empty());
  }
  // The query was made on a link that was created, and no path was set on it.
  EXPECT_EQ(1, m_standIn.calls.created);
  // Only the third case got as far as a link; the first two failed in the factory before it
  // counted one.
  EXPECT_TRUE(m_standIn.calls.paths.empty());
  // Stronger than an empty list of lines: the log file was not even created.
  EXPECT_FALSE(IsFile(LogPath()));
}

TEST_F(ShortcutsStandInTest, ShellGetsTheTargetWithinItsBoundAndWithoutQuotes) {
  // 603 characters, so it is over the bound with and without quotes.
  const std::string longName = "C:\\" + std::string(600, 'a');
  struct Case {
    std::string target;
    std::string passed;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\x.exe\"", "C:\\Program Files\\x.exe"},
      {"\"\"C:\\x.exe\"\"", "\"C:\\x.exe\""},  // one quote at each end only
      {"\"", ""},
      {"\"\"", ""},
      {"", ""},
      {longName, longName.substr(0, 511)},
      {"\"" + longName + "\"", longName.substr(0, 510)},  // the bound is taken before the quotes
  };
  const std::string link = UserDesktop() + "\\x.lnk";
  for (const Case& c : cases) CreateShortcut(m_settings, c.target.c_str(), link.c_str(), nullptr);
  ASSERT_EQ(std::size(cases), m_standIn.calls.paths.size());
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].passed, m_standIn.calls.paths[i]) << i;
  // An empty description is passed each time, not a null one, which would be recorded as "<null>".
  EXPECT_EQ(std::vector<std::string>(std::size(cases), ""), m_standIn.calls.descriptions);
  // A null working folder means that SetWorkingDirectory is not called at all, rather than called
  // with an empty string.
  EXPECT_TRUE(m_standIn.calls.workingDirs.empty());
}

// In a double-byte code page the bound of 511 bytes falls before a
// character that would cross it, never inside it (code page 932 pass).
TEST_F(ShortcutsStandInTest, TargetBoundKeepsADoubleByteCharacterWhole) {
  if (GetACP() != 932) GTEST_SKIP() << "runs in the code page 932 pass";
  const std::string start = "C:\\" + std::string(507, 'a');  // 510 bytes
  const std::string link = UserDesktop() + "\\x.lnk";
  // After the 510 bytes of start, the first target's double-byte character would take bytes 511
  // and 512 and is dropped whole. In the second, "b" is byte 511 and stays. In the third, the "b"
  // behind the dropped character must not move up into the free byte. The literals are kept apart
  // because a hex escape takes every hex digit that follows, and 'b' is one.
  for (const std::string& target : {start + "\x95\x5c", start + "b\x95\x5c", start + "\x95\x5c" + "b"})
    CreateShortcut(m_settings, target.c_str(), link.c_str(), nullptr);
  ASSERT_EQ(3u, m_standIn.calls.paths.size());
  EXPECT_EQ(start, m_standIn.calls.paths[0]) << "the character would end at byte 512";
  EXPECT_EQ(start + "b", m_standIn.calls.paths[1]);
  EXPECT_EQ(start, m_standIn.calls.paths[2]);
}

// The saved files cannot show this: an empty working folder reads back the same whether it was set
// to "" or never set. The recorded calls tell the two apart.
TEST_F(ShortcutsStandInTest, OnlyTheMainProgramLinksGetAWorkingFolder) {
  m_settings.m_bDesktopIcon = 1;
  m_settings.m_bAutoStart = 1;
  CreateShortcutSet(m_settings);
  // Four group links, the desktop link and the startup link; the paths below are in that order.
  EXPECT_EQ(6, m_standIn.calls.created);
  EXPECT_EQ((std::vector<std::string>{Installed("TslyCap6.exe"), Installed("TslyCap6Man.chm"),
                                      Installed("readme.txt"), Installed("TslUnInst.exe"), Installed("TslyCap6.exe"),
                                      Installed("TslyCap6.exe")}),
            m_standIn.calls.paths);
  // Group's main link, desktop, startup: and nothing for the other three.
  EXPECT_EQ(std::vector<std::string>(3, "%APPDATA%"), m_standIn.calls.workingDirs);
}

}  // namespace
