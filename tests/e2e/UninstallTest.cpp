// Uninstalling as a person would and as the uninstaller's own temporary
// copy does: the installed "TslUnInst.exe" started with and without "-s",
// its temporary copy found and watched, its message boxes read and
// answered, and what it left on disk and in the registry looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/InstanceListAccess.h"
#include "tests/e2e/InstanceListener.h"
#include "tests/e2e/SetupFolder.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UninstallFixture.h"
#include "tests/support/BuildFolder.h"

using namespace uninstall_e2e;

namespace {

const char kConfirmText[] = "This will completely uninstall Tessaly 6.\nDo you want to continue?";
// What a test may take in all, below the 120 s that CTest gives it: the
// simulated restart waits for what is left of it.
constexpr DWORD kTestBudgetMs = 110000;

// ---------------------------------------------------------------------------
// The temporary copy started directly, silently, on a hand-made
// installation: what stays and what goes.

struct RemovalCase {
  const char* m_pszTestName;
  const char* m_pszExtraFile;       // put into the installation folder; no log names it
  bool m_bOtherProduct;             // the maker has another product's key
  bool m_bUninstallEntrySubkey;     // the entry among installed programs has a subkey
  const char* m_pszArgumentName;    // the file that the copy is told to delete
  std::vector<std::string> m_remaining;  // left in the installation folder
};

std::ostream& operator<<(std::ostream& out, const RemovalCase& c) { return out << c.m_pszTestName; }

class RemovalStageTest : public CUninstallFixture, public testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalStageTest, RemovesTheInstallationSilently) {
  const RemovalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_NO_FATAL_FAILURE(AddLeftoversOfEarlierVersions());
  if (c.m_pszExtraFile != nullptr) {
    ASSERT_TRUE(MakeInstalledFile(c.m_pszExtraFile));
  }
  if (c.m_bOtherProduct) {
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Other Product", "Path", "C:\\"));
  }
  const std::string entrySubkey = std::string(kUninstallKey) + "\\Tessaly 6\\Details";
  if (c.m_bUninstallEntrySubkey) {
    ASSERT_TRUE(MakeKey(HKEY_LOCAL_MACHINE, entrySubkey));
  }
  const CString copy = MakeTemporaryCopy();
  ASSERT_FALSE(copy.IsEmpty());

  CTestProcess stage;
  ASSERT_TRUE(stage.Start(copy, "-delself \"" + InstallPath(c.m_pszArgumentName) + "\" -s", m_strTempDir))
      << "error " << stage.GetStartError();
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(stage, kStageTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(stage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(0u, stage.GetExitCode());

  ExpectInstallationRemoved(c.m_remaining);
  ExpectImageTypesGivenBack();
  EXPECT_EQ(c.m_bOtherProduct, KeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
  EXPECT_EQ(c.m_bUninstallEntrySubkey, KeyExists(HKEY_LOCAL_MACHINE, entrySubkey));
  EXPECT_EQ(c.m_bUninstallEntrySubkey, KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Tessaly 6"));
  EXPECT_TRUE(PathExists(copy)) << "the running copy cannot go before the restart";
  EXPECT_TRUE(IsDeletePending(copy.Str())) << copy.Str();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, RemovalStageTest,
    testing::Values(RemovalCase{"EverythingGoes", nullptr, false, false, "TslUnInst.exe", {}},
                    RemovalCase{"UsersOwnFileKeepsTheFolder", "My notes.txt", false, false, "TslUnInst.exe",
                                {"My notes.txt"}},
                    RemovalCase{"UnnamedOldLogKeepsTheFolder", "install.log", false, false, "TslUnInst.exe",
                                {"install.log"}},
                    RemovalCase{"MakerKeyOfAnotherProductStays", nullptr, true, false, "TslUnInst.exe", {}},
                    RemovalCase{"UninstallEntryWithSubkeyStays", nullptr, false, true, "TslUnInst.exe", {}}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.m_pszTestName); });

// A first stage that is still running well after it has started the copy:
// the copy waits for it, then removes the uninstaller and its folder too.
class FirstStageWaitTest : public CUninstallFixture {};

TEST_F(FirstStageWaitTest, SlowFirstStageIsWaitedFor) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  const CString slowStage = CString(BuiltFile("\\tests\\e2e\\slow_first_stage.exe").c_str());
  ASSERT_TRUE(CopyFileA(slowStage, InstallPath("TslUnInst.exe"), FALSE)) << slowStage.Str();
  const CString copy = MakeTemporaryCopy();
  ASSERT_FALSE(copy.IsEmpty());

  constexpr DWORD kLingerMs = 4000;
  CTestProcess firstStage;
  ASSERT_TRUE(firstStage.Start(InstallPath("TslUnInst.exe"), "\"" + copy + "\" " + std::to_string(kLingerMs).c_str(),
                               m_strInstallDir))
      << "error " << firstStage.GetStartError();
  CChildProcess secondStage;
  ASSERT_TRUE(secondStage.Find(firstStage.GetId(), "uni", kStageTimeoutMs)) << "no temporary copy started";
  ASSERT_TRUE(firstStage.WaitForExit(kStageTimeoutMs));
  EXPECT_TRUE(secondStage.WaitForExit(kStageTimeoutMs)) << "the temporary copy did not end";
  EXPECT_EQ(0u, secondStage.GetExitCode());

  ExpectInstallationRemoved();
}

// ---------------------------------------------------------------------------
// A path that cannot name the installed uninstaller's folder whole, or names
// another file than the uninstaller, is no installation to remove: nothing
// is touched, nothing is said, and the run ends as a failed one. Its own
// file still goes at the next restart.

struct RefusedCase {
  const char* m_pszTestName;
  std::string m_strArgument;  // "<dir>" stands for the installation folder
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.m_pszTestName; }

class RefusedRemovalStageTest : public CUninstallFixture, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRemovalStageTest, TouchesNothing) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  const FolderSnapshot before = TakeSnapshot(m_strInstallDir);
  const CString copy = MakeTemporaryCopy();
  ASSERT_FALSE(copy.IsEmpty());

  // The copy's current folder is the installation folder, where a bare name
  // would otherwise be looked for.
  CTestProcess stage;
  CString argument = GetParam().m_strArgument.c_str();
  argument.Replace("<dir>", m_strInstallDir);
  ASSERT_TRUE(stage.Start(copy, CString("-delself ") + argument, m_strInstallDir));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(stage, kStageTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(stage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(1603u, stage.GetExitCode());

  EXPECT_EQ(before, TakeSnapshot(m_strInstallDir));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
  EXPECT_TRUE(PathExists(GroupPath("Tessaly 6.lnk")));
  EXPECT_TRUE(IsDeletePending(copy.Str())) << copy.Str();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, RefusedRemovalStageTest,
    testing::Values(RefusedCase{"BareName", "TslUnInst.exe"},
                    // Another file of the folder: the folder is not taken for an installation's.
                    RefusedCase{"AnotherFileInTheFolder", "\"<dir>\\No such uninstaller.exe\""},
                    RefusedCase{"AnotherProgramInTheFolder", "\"<dir>\\TslyCap6.exe\""},
                    RefusedCase{"DriveWithoutFolder", "C:TslUnInst.exe"},
                    // Relative to the current folder, the installation folder here, it
                    // would name another folder once the drive's root is made current.
                    RefusedCase{"RelativeFolder", "plugins\\jpeg.dll"},
                    // Cut to the path limit it would name a folder that is not the installation's.
                    RefusedCase{"LongerThanThePathLimit",
                                "\"C:\\Program Files (x86)\\" + std::string(240, 'x') + "\\TslUnInst.exe\""}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.m_pszTestName); });

// ---------------------------------------------------------------------------
// The installed uninstaller started by a person, in its own folder:
// confirmation, hand-over to the temporary copy, removal, closing message.

class UninstallByUserTest : public CUninstallFixture {
 protected:
  // Starts "TslUnInst.exe" with the arguments, answers the confirmation when
  // one is due, and finds the temporary copy that it started.
  void StartUninstaller(const char* arguments, bool confirm) {
    // The listener holds the list from before the start, so that an entry
    // left behind stays to be seen, and hears the join of a first stage that
    // may end at once.
    // Listed only from here: a setup run before would take it for a running copy.
    m_listener = std::make_unique<CInstanceListener>();
    ASSERT_TRUE(m_listener->IsListening());
    ASSERT_TRUE(m_firstStage.Start(InstallPath("TslUnInst.exe"), arguments, m_strInstallDir))
        << "error " << m_firstStage.GetStartError();
    ASSERT_TRUE(m_list.Open());
    ASSERT_NE(0u, m_listener->WaitFor(WM_INSTANCE_ADDED, m_firstStage.GetId(), kStageTimeoutMs))
        << "the installed uninstaller did not join the list";
    if (confirm) {
      HWND box = WaitForMessageBox(m_firstStage, kStageTimeoutMs);
      ASSERT_NE(nullptr, box) << "no confirmation";
      EXPECT_EQ(kConfirmText, ReadMessageBox(box, kPaintTimeoutMs).m_strText.Str());
      ASSERT_TRUE(PressButton(box, IDYES, kStageTimeoutMs));
    }
    // The copy joins the list first thing; it is found while it runs.
    const DWORD copyId = m_listener->WaitFor(WM_INSTANCE_ADDED, 0, kStageTimeoutMs, m_firstStage.GetId());
    ASSERT_NE(0u, copyId) << "no temporary copy joined the list";
    ASSERT_TRUE(m_secondStage.Find(m_firstStage.GetId(), "uni", kStageTimeoutMs)) << "no temporary copy started";
    EXPECT_EQ(copyId, m_secondStage.GetId());
    ASSERT_TRUE(m_firstStage.WaitForExit(kStageTimeoutMs)) << "the installed uninstaller did not end";
    EXPECT_EQ(0u, m_firstStage.GetExitCode());
    EXPECT_FALSE(IsListed(m_firstStage.GetId())) << "the installed uninstaller ended without leaving the list";
    EXPECT_TRUE(m_listener->Heard(WM_INSTANCE_REMOVED, m_firstStage.GetId()));

    // The copy runs from the one new "uni*.tmp" file of the temporary folder,
    // whose path has a blank in it, as the installation folder's has.
    m_strCopy = FindTemporaryCopy();
    ASSERT_FALSE(m_strCopy.IsEmpty()) << "not exactly one uni*.tmp in " << m_strTempDir.Str();
    EXPECT_EQ(0, lstrcmpiA(m_secondStage.GetName().c_str(), m_strCopy.Mid(m_strCopy.ReverseFind('\\') + 1)))
        << m_secondStage.GetName();
  }

  // Installs the package silently for all users with its own setup.exe,
  // checks that the named files are in the installation folder, then removes
  // it with the uninstaller that it installed.
  // leftJournal: a journal that an upgrade ended after its commit left, and
  // that the uninstaller cannot delete by itself (read-only).
  void InstallThenUninstall(const SetupFolderContents& contents, const std::vector<const char*>& installedNames,
                            bool leftJournal = false) {
    CSetupFolder package;
    ASSERT_TRUE(package.Make(contents));
    CTestProcess setup;
    ASSERT_TRUE(package.Start(setup, "-s -autostart -instdir \"" + m_strInstallDir + "\""));
    ASSERT_TRUE(setup.WaitForExit(kStageTimeoutMs)) << "setup did not end";
    ASSERT_EQ(0u, setup.GetExitCode());
    // The journal that an upgrade keeps is named by every installation's log.
    EXPECT_NE(std::string::npos, ReadFileBytes(InstallPath("TslUnInst.log")).find("\r\nFile Overwrite: TslUnInst.jnl\r\n"));
    if (leftJournal) {
      ASSERT_TRUE(WriteFileBytes(InstallPath("TslUnInst.jnl"), "C\r\n"));
      ASSERT_TRUE(SetFileAttributesA(InstallPath("TslUnInst.jnl"), FILE_ATTRIBUTE_READONLY));
    }

    // What the uninstall has to remove is there to begin with.
    const CString group = ShellFolder("common", "Programs") + "\\Tessaly 6";
    std::vector<CString> installed = {InstallPath("TslyCap6.exe"), InstallPath("TslUnInst.exe"),
                                      InstallPath("TslUnInst.log"), group,
                                      ShellFolder("common", "Desktop") + "\\Tessaly 6.lnk",
                                      ShellFolder("common", "Startup") + "\\Tessaly 6.lnk"};
    for (const char* name : installedNames) installed.push_back(InstallPath(name));
    for (const CString& path : installed) ASSERT_TRUE(PathExists(path)) << path.Str();
    ASSERT_FALSE(TakeSnapshot(group).empty()) << "no shortcuts in the program group";
    ASSERT_EQ(m_strInstallDir.Str(), GetText(HKEY_LOCAL_MACHINE, kProductKey, "Path"));
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Tessaly 6"));

    ASSERT_NO_FATAL_FAILURE(StartUninstaller("", true));
    HWND box = WaitForBoxOf(m_secondStage.GetId(), kStageTimeoutMs);
    ASSERT_NE(nullptr, box) << "no closing message";
    EXPECT_EQ(kUninstalledText, ReadMessageBox(box, kPaintTimeoutMs).m_strText.Str());
    ASSERT_TRUE(PressButton(box, IDOK, kStageTimeoutMs));
    ASSERT_TRUE(m_secondStage.WaitForExit(kStageTimeoutMs));
    EXPECT_EQ(0u, m_secondStage.GetExitCode());

    ExpectInstallationRemoved();
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Tessaly 6"));
    EXPECT_TRUE(IsDeletePending(m_strCopy.Str())) << m_strCopy.Str();
  }

  bool IsListed(DWORD id) {
    const std::vector<std::uint32_t> ids = m_list.GetIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  const CDeadline m_testBudget{kTestBudgetMs};
  std::unique_ptr<CInstanceListener> m_listener;
  CInstanceListAccess m_list;
  CTestProcess m_firstStage;
  CChildProcess m_secondStage;
  CString m_strCopy;
};

TEST_F(UninstallByUserTest, ConfirmedUninstallRemovesEverythingAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_NO_FATAL_FAILURE(AddLeftoversOfEarlierVersions());
  ASSERT_NO_FATAL_FAILURE(StartUninstaller("", true));

  HWND box = WaitForBoxOf(m_secondStage.GetId(), kStageTimeoutMs);
  ASSERT_NE(nullptr, box) << "no closing message";
  const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ(kTitle, content.m_strTitle.Str());
  EXPECT_EQ(kUninstalledText, content.m_strText.Str());
  EXPECT_EQ(std::vector<int>{IDOK}, content.GetButtonIds());
  EXPECT_EQ(BoxIcon::Exclamation, content.m_icon);
  EXPECT_EQ(1u, FindVisibleWindows(m_secondStage.GetId()).size()) << "only the message is shown";

  // The message comes after the work: all is gone while it shows.
  ExpectInstallationRemoved();
  ExpectImageTypesGivenBack();
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Tessaly 6"));

  // The copy is on the list of running instances while it runs, and off
  // it once it has ended.
  EXPECT_TRUE(IsListed(m_secondStage.GetId()));

  ASSERT_TRUE(PressButton(box, IDOK, kStageTimeoutMs));
  ASSERT_TRUE(m_secondStage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(0u, m_secondStage.GetExitCode());
  EXPECT_FALSE(IsListed(m_secondStage.GetId())) << "the copy ended without leaving the list";
  EXPECT_TRUE(IsDeletePending(m_strCopy.Str())) << m_strCopy.Str();
}

TEST_F(UninstallByUserTest, SilentUninstallShowsNothingAndTheCopyGoesAtRestart) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_NO_FATAL_FAILURE(AddLeftoversOfEarlierVersions());
  ASSERT_NO_FATAL_FAILURE(StartUninstaller("-s", false));

  bool showedWindow = false;
  const bool ended = WaitUntil(kStageTimeoutMs, [&] {
    if (!FindVisibleWindows(m_secondStage.GetId()).empty()) showedWindow = true;
    return m_secondStage.WaitForExit(0);
  });
  ASSERT_TRUE(ended) << "the temporary copy did not end";
  EXPECT_FALSE(showedWindow);
  EXPECT_EQ(0u, m_secondStage.GetExitCode());
  ExpectInstallationRemoved();
  ExpectImageTypesGivenBack();
  EXPECT_TRUE(PathExists(m_strCopy));
  EXPECT_TRUE(IsDeletePending(m_strCopy.Str())) << m_strCopy.Str();

  char system[MAX_PATH] = "";
  ASSERT_NE(0u, GetSystemDirectoryA(system, sizeof system));
  CTestProcess restart;
  ASSERT_TRUE(restart.Start(CString(system) + "\\wineboot.exe", "-r", system));
  ASSERT_TRUE(restart.WaitForExit(m_testBudget.Remaining())) << "the simulated restart did not end";
  EXPECT_FALSE(PathExists(m_strCopy)) << m_strCopy.Str();
  EXPECT_FALSE(IsDeletePending(m_strCopy.Str()));
}

// A package installed silently by its own setup.exe for all users, then
// uninstalled by the uninstaller that it installed.
TEST_F(UninstallByUserTest, WhatSetupInstalledIsRemovedWhole) {
  SetupFolderContents contents;
  contents.m_files = {{"readme.txt", "read me\r\n"}, {"plugins\\jpeg.dll", "jpeg"}, {"plugins\\tiff.dll", "tiff"}};
  contents.m_payloadList = {"File Copy: TslyCap6.exe", "File Copy: readme.txt", "File Copy: setup.exe > TslUnInst.exe",
                            "Make Dir: plugins", "File Copy: plugins\\*.dll"};
  ASSERT_NO_FATAL_FAILURE(
      InstallThenUninstall(contents, {"readme.txt", "plugins\\jpeg.dll", "plugins\\tiff.dll"}));
}

TEST_F(UninstallByUserTest, AJournalLeftBesideTheInstallationGoesByTheLog) {
  SetupFolderContents contents;
  contents.m_payloadList = {"File Copy: TslyCap6.exe", "File Copy: setup.exe > TslUnInst.exe"};
  ASSERT_NO_FATAL_FAILURE(InstallThenUninstall(contents, {}, true));
}

// Folders of three levels, each made before its subfolder as a vendor
// writes the list by hand: the uninstall leaves none of them, and so no
// installation folder either.
TEST_F(UninstallByUserTest, NestedFoldersInTheirNaturalOrderAreRemovedWhole) {
  SetupFolderContents contents;
  contents.m_files = {{"data\\top.txt", "top"}, {"data\\sub\\deep\\bottom.txt", "bottom"}};
  contents.m_payloadList = {"File Copy: TslyCap6.exe",      "File Copy: setup.exe > TslUnInst.exe",
                            "Make Dir: data",               "Make Dir: data\\sub",
                            "Make Dir: data\\sub\\deep",    "File Copy: data\\top.txt",
                            "File Copy: data\\sub\\deep\\bottom.txt"};
  ASSERT_NO_FATAL_FAILURE(
      InstallThenUninstall(contents, {"data\\top.txt", "data\\sub", "data\\sub\\deep\\bottom.txt"}));
}

TEST_F(UninstallByUserTest, DeclinedConfirmationStartsNoCopy) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  const FolderSnapshot before = TakeSnapshot(m_strInstallDir);
  ASSERT_TRUE(m_firstStage.Start(InstallPath("TslUnInst.exe"), "", m_strInstallDir));
  HWND box = WaitForMessageBox(m_firstStage, kStageTimeoutMs);
  ASSERT_NE(nullptr, box);
  ASSERT_TRUE(PressButton(box, IDNO, kStageTimeoutMs));
  ASSERT_TRUE(m_firstStage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(1602u, m_firstStage.GetExitCode());
  // A copy would have been started before the first stage ended.
  EXPECT_FALSE(m_secondStage.Find(m_firstStage.GetId(), "uni", 0)) << m_secondStage.GetName();
  EXPECT_TRUE(FindTemporaryCopy().IsEmpty());
  EXPECT_EQ(before, TakeSnapshot(m_strInstallDir));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
}

// ---------------------------------------------------------------------------
// A first stage that cannot make its temporary copy starts nothing, ends as
// a failed run, and leaves the installation as it was. Unelevated, the copy
// goes to the user's temporary folder, which the test takes away (an
// elevated copy goes to a folder of its own under Windows' temporary
// folder: RemovalCopyTest).

struct NoCopyCase {
  const char* m_pszTestName;
  const char* m_pszTemporaryFolder;  // below the test's folder
};

std::ostream& operator<<(std::ostream& out, const NoCopyCase& c) { return out << c.m_pszTestName; }

class FirstStageWithoutCopyTest : public UninstallByUserTest, public testing::WithParamInterface<NoCopyCase> {};

TEST_P(FirstStageWithoutCopyTest, EndsAsFailedAndTouchesNothing) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_TRUE(CopyFileA(GetBuiltStandardUserSetupPath(), InstallPath("TslUnInst.exe"), FALSE));
  const FolderSnapshot before = TakeSnapshot(m_strInstallDir);
  const CString temporaryFolder = m_scratch.GetPathOf(GetParam().m_pszTemporaryFolder);
  for (const char* variable : {"TMP", "TEMP"}) ASSERT_TRUE(SetEnvironmentVariableA(variable, temporaryFolder));

  ASSERT_TRUE(m_firstStage.Start(InstallPath("TslUnInst.exe"), "-s", m_strInstallDir));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(m_firstStage, kStageTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(m_firstStage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(1603u, m_firstStage.GetExitCode());
  // A copy would have been started before the first stage ended.
  EXPECT_FALSE(m_secondStage.Find(m_firstStage.GetId(), "uni", 0)) << m_secondStage.GetName();
  EXPECT_EQ(before, TakeSnapshot(m_strInstallDir));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
  EXPECT_TRUE(PathExists(GroupPath("Tessaly 6.lnk")));
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, FirstStageWithoutCopyTest,
    testing::Values(NoCopyCase{"TemporaryFolderMissing", "no such folder"},
                    // Its path does not fit the path buffer: a cut path would be another folder.
                    NoCopyCase{"TemporaryFolderPathTooLong",
                               "temp folder\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                               "\\bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                               "\\cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"}),
    [](const testing::TestParamInfo<NoCopyCase>& info) { return std::string(info.param.m_pszTestName); });

// ---------------------------------------------------------------------------
// Another signed-in user points their "Programs" folder at a folder outside
// their profile, standing for another program's: the uninstall, run with
// rights that the user lacks, leaves it byte for byte as it was and still
// removes everything it should.

class ForeignProfileUninstallTest : public CUninstallFixture {};

TEST_F(ForeignProfileUninstallTest, ProgramsOutsideTheProfileAreLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_NO_FATAL_FAILURE(AddLeftoversOfEarlierVersions());
  const CString decoy = m_scratch.GetPathOf("Other App");
  for (const char* file : {"Tessaly 6\\Tessaly 6.lnk", "Tessaly 6\\Uninstall Tessaly 6.lnk", "Tessaly 6\\app.dll",
                           "settings.ini"}) {
    const CString path = decoy + "\\" + file;
    ASSERT_TRUE(MakeFolders(path.Left(path.ReverseFind('\\'))) && WriteFileBytes(path, file)) << file;
  }
  ASSERT_TRUE(m_other->SetShellFolder("Programs", decoy.Str()));
  const FolderSnapshot before = TakeSnapshot(decoy);
  const CString copy = MakeTemporaryCopy();
  ASSERT_FALSE(copy.IsEmpty());

  CTestProcess stage;
  ASSERT_TRUE(stage.Start(copy, "-delself \"" + InstallPath("TslUnInst.exe") + "\" -s", m_strTempDir))
      << "error " << stage.GetStartError();
  ASSERT_TRUE(stage.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(0u, stage.GetExitCode());

  EXPECT_EQ(before, TakeSnapshot(decoy));
  ExpectInstallationRemoved();
}

// ---------------------------------------------------------------------------
// A standard user's uninstaller (a build that answers "not elevated" in
// place of the token) meets an installation for all users: it refuses
// before anything is removed or any copy started, says so unless silent,
// and ends with 740. An installation for the current user goes as ever.

struct StandardUserUninstallCase {
  const char* m_pszTestName;
  const char* m_pszAllUsers;  // the installation's "AllUsers"
  bool m_bSilent;
  bool m_bSecondStageByHand;  // "-delself" started directly
  DWORD m_nExitStatus;
};

std::ostream& operator<<(std::ostream& out, const StandardUserUninstallCase& c) { return out << c.m_pszTestName; }

const char kNeedsAdminText[] =
    "Tessaly 6 is installed for all users. Uninstalling it needs administrator rights.\nPlease run the uninstaller "
    "again as an administrator.";

class StandardUserUninstallTest : public UninstallByUserTest,
                                  public testing::WithParamInterface<StandardUserUninstallCase> {};

TEST_P(StandardUserUninstallTest, AnInstallationForAllUsersIsRefusedWhole) {
  const StandardUserUninstallCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(LayOutInstallation());
  ASSERT_NO_FATAL_FAILURE(AddLeftoversOfEarlierVersions());
  ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers", c.m_pszAllUsers));
  ASSERT_TRUE(CopyFileA(GetBuiltStandardUserSetupPath(), InstallPath("TslUnInst.exe"), FALSE));
  const FolderSnapshot installBefore = TakeSnapshot(m_strInstallDir);
  const FolderSnapshot foldersBefore = TakeSnapshot(m_scratch.GetPathOf("common"));

  CTestProcess& started = m_firstStage;
  CString copy;
  if (c.m_bSecondStageByHand) {
    ASSERT_TRUE(CopyFileA(GetBuiltStandardUserSetupPath(), copy = m_strTempDir + "\\uni1A2B.tmp", FALSE));
    ASSERT_TRUE(started.Start(copy, "-delself \"" + InstallPath("TslUnInst.exe") + "\"" + (c.m_bSilent ? " -s" : ""),
                              m_strTempDir));
  } else {
    ASSERT_TRUE(started.Start(InstallPath("TslUnInst.exe"), c.m_bSilent ? "-s" : "", m_strInstallDir));
  }

  if (c.m_nExitStatus == 0) {
    // The first stage hands over as ever; the copy removes the installation.
    ASSERT_TRUE(m_secondStage.Find(started.GetId(), "uni", kStageTimeoutMs)) << "no temporary copy started";
    ASSERT_TRUE(m_secondStage.WaitForExit(kStageTimeoutMs));
    EXPECT_EQ(0u, m_secondStage.GetExitCode());
    ExpectInstallationRemoved();
    return;
  }
  if (c.m_bSilent) {
    CString shown;
    EXPECT_TRUE(WaitForExitShowingNothing(started, kStageTimeoutMs, &shown)) << "shown: " << shown.Str();
  } else {
    // The refusal comes first: no confirmation is asked.
    HWND box = WaitForMessageBox(started, kStageTimeoutMs);
    ASSERT_NE(nullptr, box) << "no message";
    const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
    SCOPED_TRACE(DescribeMessageBox(content).Str());
    EXPECT_EQ(kTitle, content.m_strTitle.Str());
    EXPECT_EQ(kNeedsAdminText, content.m_strText.Str());
    EXPECT_EQ(std::vector<int>{IDOK}, content.GetButtonIds());
    ASSERT_TRUE(PressButton(box, IDOK, kStageTimeoutMs));
  }
  ASSERT_TRUE(started.WaitForExit(kStageTimeoutMs));
  EXPECT_EQ(c.m_nExitStatus, started.GetExitCode());
  EXPECT_FALSE(m_secondStage.Find(started.GetId(), "uni", 0)) << "a temporary copy was started";

  EXPECT_EQ(installBefore, TakeSnapshot(m_strInstallDir));
  EXPECT_EQ(foldersBefore, TakeSnapshot(m_scratch.GetPathOf("common")));
  EXPECT_TRUE(PathExists(GroupPath("Tessaly 6.lnk")));
  EXPECT_TRUE(PathExists(ShellFolder("default", "Startup") + "\\Tessaly 6.lnk"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Tessaly 6"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "TY6.Document"));
  EXPECT_EQ("TslyCap6.exe", GetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.png", "Application"));
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, StandardUserUninstallTest,
    testing::Values(StandardUserUninstallCase{"ForAllUsersSilently", "B", true, false, 740},
                    StandardUserUninstallCase{"ForAllUsersSaysSo", "B", false, false, 740},
                    StandardUserUninstallCase{"ForAllUsersByTheCopyStartedByHand", "B", true, true, 740},
                    StandardUserUninstallCase{"ForAllUsersByTheCopyStartedByHandSaysSo", "B", false, true, 740},
                    StandardUserUninstallCase{"ForTheCurrentUserGoesOn", "A", true, false, 0}),
    [](const testing::TestParamInfo<StandardUserUninstallCase>& info) {
      return std::string(info.param.m_pszTestName);
    });

}  // namespace
