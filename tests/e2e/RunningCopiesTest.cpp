// Running copies of the application and of setup.exe itself: stand-ins that
// join the shared instance list, and setup.exe and the uninstaller started
// beside them, asking, closing and ending them as a person would see it.
// Every test ends its processes, so the list is gone again when it is over.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/InstanceManager.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "tests/e2e/InstanceListAccess.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/e2e/PageRecorder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"
#include "tests/e2e/StandInRecord.h"
#include "tests/e2e/TestProcess.h"
#include "tests/e2e/UninstallStages.h"

namespace {

constexpr DWORD kShowTimeoutMs = 20000;
constexpr DWORD kEndTimeoutMs = 20000;
constexpr DWORD kPaintTimeoutMs = 5000;

constexpr UINT kInstanceAdded = 1946;
constexpr UINT kInstanceRemoved = 1947;

const char kTitle[] = "Tessaly Setup";
const char kOneInstance[] =
    "1 instance of Tessaly is currently opened. If you click \"Yes\" button, SETUP will try to close it without "
    "saving any editing work you may have done. \n\nContinue installation?";
const char kThreeInstances[] =
    "3 instances of Tessaly are currently opened. ff you click \"Yes\" button, SETUP will try to close them without "
    "saving any editing work you may have done. \n\nContinue installation?";
const char kAborted[] =
    "Setup of Tessaly aborted. Please close other instances of Tessaly manually, saving any editing work you have "
    "done in them, then restart this setup program.";
const char kConfirmUninstall[] = "This will completely uninstall Tessaly 6.\nDo you want to continue?";
const char kDamagedSetup[] = "This setup files are damaged, installation aborted.";
const char kUninstalled[] = "Tessaly 6 has been completely uninstalled from this computer.";

// One line as the stand-in writes it for each message it receives.
std::string Line(UINT message, unsigned long long wParam, unsigned long long lParam) {
  return std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam);
}
std::string CloseRequest() { return Line(WM_CLOSE, 1001, 0); }

class RunningCopiesTest : public testing::Test {
 protected:
  struct StandIn {
    explicit StandIn(const CString& recordName) : m_record(recordName) {}
    CTestProcess m_process;
    CStandInRecord m_record;
    DWORD Id() const { return m_process.GetId(); }
  };

  void SetUp() override {
    ASSERT_TRUE(m_folder.IsValid());
    ASSERT_TRUE(m_pages.IsActive());
  }

  // Starts a stand-in with `options` and waits until it is listed (unless
  // the list is full) and shows its window. Whatever it receives goes to a
  // record of its own, which outlives it.
  StandIn& StartStandIn(const CString& options = "", bool joins = true) {
    CString recordName;
    recordName.Format("TslStandInRecord.%lu.%u", GetCurrentProcessId(), static_cast<unsigned>(m_standIns.size() + 1));
    m_standIns.push_back(std::make_unique<StandIn>(recordName));
    StandIn& standIn = *m_standIns.back();
    EXPECT_TRUE(standIn.m_record.IsValid()) << "no record region " << recordName.Str();
    const CString program = GetStandInPath("6.20.1.0");
    const CString arguments = "-record " + recordName + " " + options;
    EXPECT_TRUE(standIn.m_process.Start(program, arguments, m_folder.GetPath()))
        << "error " << standIn.m_process.GetStartError();
    if (joins) {
      EXPECT_TRUE(WaitUntilListed(m_list, standIn.Id(), kShowTimeoutMs)) << "the stand-in did not join the list";
    }
    EXPECT_TRUE(WaitUntil(kShowTimeoutMs, [&] { return !FindVisibleWindows(standIn.Id()).empty(); }))
        << "the stand-in showed no window";
    return standIn;
  }

  // Copies setup.exe under `name` into the package folder `package` and starts it there.
  void StartSetup(CTestProcess& process, const char* name, const CString& arguments, const char* package = "pkg") {
    const CString relative = CString(package) + "\\" + name;
    ASSERT_TRUE(m_folder.CopyIn(GetBuiltSetupPath(), relative));
    ASSERT_TRUE(process.Start(m_folder.GetPathOf(relative), arguments, m_folder.GetPathOf(package)))
        << "error " << process.GetStartError();
  }

  // The installed uninstaller lies beside its install log; its temporary
  // copy removes nothing elsewhere.
  void LayOutInstallLog() const {
    ASSERT_TRUE(MakeFolders(m_folder.GetPathOf("pkg").Str()));
    ASSERT_TRUE(WriteFileBytes(m_folder.GetPathOf("pkg\\TslUnInst.log"), ""));
  }

  static std::vector<std::string> Received(const StandIn& standIn) { return standIn.m_record.Lines(); }

  // Waits until the stand-in has received `count` messages; then its lines.
  static std::vector<std::string> WaitForReceived(const StandIn& standIn, size_t count) {
    WaitUntil(kEndTimeoutMs, [&] { return Received(standIn).size() >= count; });
    return Received(standIn);
  }

  static void ExpectEndedWithStatus0(CTestProcess& process, const char* what) {
    ASSERT_TRUE(process.WaitForExit(kEndTimeoutMs)) << what << " did not end";
    EXPECT_EQ(0u, process.GetExitCode()) << what;
  }

  // Past the running copies setup goes on with its flow, which finds no
  // package beside setup.exe here: the damaged-setup message, status 1.
  static void ExpectSetupWentOn(CTestProcess& setup) {
    HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
    ASSERT_NE(nullptr, box) << "setup stopped before its flow";
    const CString text = ReadMessageBox(box, kPaintTimeoutMs).m_strText;
    EXPECT_EQ(0, text.Find(kDamagedSetup)) << text.Str();
    ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
    ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs)) << "setup did not end";
    EXPECT_EQ(1u, setup.GetExitCode());
  }

  // The uninstaller hands over to its temporary copy; the copy removes the
  // package folder's installation and ends, after its message unless silent.
  static void ExpectRemovalStageRan(const CTestProcess& uninstaller, bool silent) {
    uninstall_e2e::CChildProcess copy;
    ASSERT_TRUE(copy.Find(uninstaller.GetId(), "uni", kShowTimeoutMs)) << "no temporary copy started";
    if (!silent) {
      HWND box = nullptr;
      ASSERT_TRUE(WaitUntil(kShowTimeoutMs, [&] {
        const std::vector<HWND> boxes = FindMessageBoxes(copy.GetId());
        box = boxes.empty() ? nullptr : boxes.front();
        return box != nullptr && IsWindowVisible(box);
      })) << "the copy showed no message";
      EXPECT_EQ(kUninstalled, ReadMessageBox(box, kPaintTimeoutMs).m_strText.Str());
      ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
    }
    ASSERT_TRUE(copy.WaitForExit(kEndTimeoutMs)) << "the temporary copy did not end";
    EXPECT_EQ(0u, copy.GetExitCode());
  }

  // The question of a setup that sees running copies, then the answer.
  static void AnswerQuestion(CTestProcess& setup, const char* expectedText, int answer) {
    HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
    ASSERT_NE(nullptr, box) << "no question appeared";
    const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
    SCOPED_TRACE(DescribeMessageBox(content).Str());
    EXPECT_EQ(kTitle, content.m_strTitle.Str());
    EXPECT_EQ(expectedText, content.m_strText.Str());
    EXPECT_EQ((std::vector<int>{IDYES, IDNO}), content.GetButtonIds());
    EXPECT_EQ(BoxIcon::Exclamation, content.m_icon);
    EXPECT_EQ(IDYES, content.m_nDefaultId);
    ASSERT_TRUE(PressButton(box, answer, kEndTimeoutMs));
  }

  // No to the question: string 3 follows, and setup stops.
  static void DeclineAndSeeAborted(CTestProcess& setup, const char* question) {
    ASSERT_NO_FATAL_FAILURE(AnswerQuestion(setup, question, IDNO));
    HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
    ASSERT_NE(nullptr, box) << "no message after No";
    const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
    SCOPED_TRACE(DescribeMessageBox(content).Str());
    EXPECT_EQ(kTitle, content.m_strTitle.Str());
    EXPECT_EQ(kAborted, content.m_strText.Str());
    EXPECT_EQ((std::vector<int>{IDOK}), content.GetButtonIds());
    EXPECT_EQ(BoxIcon::Information, content.m_icon);
    ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
    ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs)) << "setup went on after No";
    EXPECT_EQ(1602u, setup.GetExitCode()) << "the user stopped it";
  }

  // Declared first: the list stays open until every process is gone.
  CInstanceListAccess m_list;
  CScratchFolder m_folder;
  CPageRecorder m_pages{m_folder.GetPathOf("pages.txt")};
  std::vector<std::unique_ptr<StandIn>> m_standIns;
};

// ---------------------------------------------------------------------------
// The question and its answers.

TEST_F(RunningCopiesTest, OneInstanceNoShowsAbortedAndTouchesNothing) {
  StandIn& standIn = StartStandIn();
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", ""));
  const FolderSnapshot before = TakeSnapshot(m_folder.GetPathOf("pkg"));

  ASSERT_NO_FATAL_FAILURE(DeclineAndSeeAborted(setup, kOneInstance));
  EXPECT_TRUE(standIn.m_process.IsRunning());
  EXPECT_EQ(before, TakeSnapshot(m_folder.GetPathOf("pkg")));
  // Setup joined and left again; nothing asked the stand-in to close.
  EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, setup.GetId()), Line(kInstanceRemoved, 0, setup.GetId())}),
            WaitForReceived(standIn, 2));
  EXPECT_EQ((std::vector<std::uint32_t>{standIn.Id()}), m_list.GetIds());
}

TEST_F(RunningCopiesTest, OneInstanceYesClosesIt) {
  StandIn& standIn = StartStandIn();
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", ""));
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(setup, kOneInstance, IDYES));
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, setup.GetId()), CloseRequest()}), Received(standIn));
}

TEST_F(RunningCopiesTest, ThreeInstancesAreCountedAndAllClosed) {
  for (int i = 0; i < 3; ++i) StartStandIn();
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", ""));
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(setup, kThreeInstances, IDYES));
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  for (auto& standIn : m_standIns) {
    ExpectEndedWithStatus0(standIn->m_process, "a stand-in");
    const std::vector<std::string> lines = Received(*standIn);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(CloseRequest(), lines.back());
  }
}

// "-quiet" as the only option, where "-s" alone would ask: nobody is at the
// screen, so the question is answered "close them" without a box, and the
// damaged-setup message that follows (no package beside setup.exe) is not
// shown either, nor the web site opened. Both boxes go to the log with the
// answer taken, and the status stays 1.
TEST_F(RunningCopiesTest, QuietSetupShowsNoWindowAndLogsTheAnswersTaken) {
  StandIn& standIn = StartStandIn();
  const CString logPath = m_folder.GetPathOf("logs\setup run.log");
  ASSERT_TRUE(MakeFolders(m_folder.GetPathOf("logs")));
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", "-quiet -log \"" + logPath + "\""));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(setup, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(1u, setup.GetExitCode());
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  EXPECT_EQ(CloseRequest(), WaitForReceived(standIn, 2).back());
  EXPECT_TRUE(m_pages.WaitUntilSettled(kEndTimeoutMs));
  EXPECT_TRUE(m_pages.GetPages().empty()) << "a quiet run opened a web page";

  const std::string log = ReadFileBytes(logPath);
  for (const std::string expected :
       {std::string("Running copies found: 1"),
        std::string("Message box not shown (quiet run): \"") + kOneInstance + "\"; answer taken: Yes",
        "Running copy " + std::to_string(standIn.Id()) + ": asked to close, then ended",
        std::string("Message box not shown (quiet run): \"") + kDamagedSetup,
        std::string("answer taken: OK"), std::string("Exit status 1: the setup folder is damaged")}) {
    std::string escaped;  // line breaks of a box's text are written as "\n"
    for (char c : expected) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    EXPECT_NE(std::string::npos, log.find(escaped)) << escaped << "\n--- log:\n" << log;
  }
}

// "-noclose": an administrator's run ends no running copy. With one running,
// setup stops before anything changes with 1618, which deployment tools try
// again later; someone at the screen is told to close it first (string 3).
// With none running, the run goes on as without the option (here into the
// damaged-setup end, since no package lies beside setup.exe).
struct NoCloseCase {
  const char* m_pszTestName;
  const char* m_pszArguments;
  bool m_bCopyRuns;
  bool m_bTells;  // string 3 is shown
  DWORD m_nStatus;
};

std::ostream& operator<<(std::ostream& out, const NoCloseCase& c) { return out << c.m_pszArguments; }

class NoCloseOptionTest : public RunningCopiesTest, public testing::WithParamInterface<NoCloseCase> {};

TEST_P(NoCloseOptionTest, EndsNoRunningCopy) {
  const NoCloseCase& c = GetParam();
  StandIn* standIn = c.m_bCopyRuns ? &StartStandIn() : nullptr;
  const CString logPath = m_folder.GetPathOf("setup run.log");
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", CString(c.m_pszArguments) + " -log \"" + logPath + "\""));
  const FolderSnapshot before = TakeSnapshot(m_folder.GetPathOf("pkg"));

  if (c.m_bTells) {
    HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
    ASSERT_NE(nullptr, box) << "nobody was told";
    const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
    SCOPED_TRACE(DescribeMessageBox(content).Str());
    EXPECT_EQ(kTitle, content.m_strTitle.Str());
    EXPECT_EQ(kAborted, content.m_strText.Str());
    EXPECT_EQ((std::vector<int>{IDOK}), content.GetButtonIds());
    EXPECT_EQ(BoxIcon::Information, content.m_icon);
    ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
  } else {
    CString shown;
    EXPECT_TRUE(WaitForExitShowingNothing(setup, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  }
  ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs)) << "setup did not end";
  EXPECT_EQ(c.m_nStatus, setup.GetExitCode());

  const std::string log = ReadFileBytes(logPath);
  if (standIn != nullptr) {
    EXPECT_TRUE(standIn->m_process.IsRunning()) << "the running copy was ended";
    // Setup joined the list and left it; nothing asked the copy to close.
    EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, setup.GetId()),
                                        Line(kInstanceRemoved, 0, setup.GetId())}),
              WaitForReceived(*standIn, 2));
    EXPECT_EQ(before, TakeSnapshot(m_folder.GetPathOf("pkg")));
    EXPECT_NE(std::string::npos, log.find("Running copies found: 1")) << log;
    EXPECT_NE(std::string::npos, log.find("A running copy is left open (-noclose): setup stops; nothing was changed"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("The setup folder is damaged")) << "the flow ran\n" << log;
    EXPECT_NE(std::string::npos, log.find(c.m_bTells ? "Message box shown: \"Setup of Tessaly aborted."
                                                     : "Message box not shown (silent run): \"Setup of Tessaly aborted."))
        << log;
    EXPECT_NE(std::string::npos, log.find("==== Exit status 1618: a running copy of Tessaly 6 was left open")) << log;
  } else {
    EXPECT_NE(std::string::npos, log.find("Running copies found: 0")) << log;
    EXPECT_EQ(std::string::npos, log.find("left open")) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    RunningCopies, NoCloseOptionTest,
    testing::Values(NoCloseCase{"QuietWithACopy", "-quiet -noclose", true, false, 1618},
                    NoCloseCase{"SilentWithACopy", "-s -NoClose", true, false, 1618},
                    // The form that answers the question without asking.
                    NoCloseCase{"NoQuestionFormWithACopy", "x /s -noclose", true, true, 1618},
                    NoCloseCase{"WizardWithACopy", "-noclose", true, true, 1618},
                    NoCloseCase{"QuietWithoutACopy", "-quiet -noclose", false, false, 1}),
    [](const testing::TestParamInfo<NoCloseCase>& info) { return info.param.m_pszTestName; });

// "/s" or "-s" from the second argument on: no question. "-s" alone makes
// the run silent but is no answer to the question.
struct OptionCase {
  const char* m_pszTestName;
  const char* m_pszProgram;
  const char* m_pszArguments;
  bool m_bAsks;
};

std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.m_pszProgram << " " << c.m_pszArguments; }

class NoQuestionOptionTest : public RunningCopiesTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(NoQuestionOptionTest, DecidesWhetherSetupAsks) {
  StandIn& standIn = StartStandIn();
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, GetParam().m_pszProgram, GetParam().m_pszArguments));
  if (GetParam().m_bAsks) {
    ASSERT_NO_FATAL_FAILURE(DeclineAndSeeAborted(setup, kOneInstance));
    EXPECT_TRUE(standIn.m_process.IsRunning());
  } else {
    ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
    ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  }
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, NoQuestionOptionTest,
                         testing::Values(OptionCase{"SlashSSecond", "setup.exe", "x /s", false},
                                         OptionCase{"DashSCapitalSecond", "setup.exe", "x -S", false},
                                         OptionCase{"SlashSAfterInstall", "TslUnInst.exe", "-install /S", false},
                                         OptionCase{"SlashSLater", "setup.exe", "a b /s", false},
                                         OptionCase{"DashSOnly", "setup.exe", "-s", true},
                                         OptionCase{"SlashSOnly", "setup.exe", "/s", true},
                                         OptionCase{"LongerOption", "setup.exe", "x /silent", true}),
                         [](const testing::TestParamInfo<OptionCase>& info) { return info.param.m_pszTestName; });

// ---------------------------------------------------------------------------
// The uninstaller ends running copies without a question of its own.

TEST_F(RunningCopiesTest, SilentUninstallerEndsRunningCopiesWithoutAsking) {
  StandIn& standIn = StartStandIn();
  CTestProcess uninstaller;
  ASSERT_NO_FATAL_FAILURE(LayOutInstallLog());
  ASSERT_NO_FATAL_FAILURE(StartSetup(uninstaller, "TslUnInst.exe", "-s"));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(uninstaller, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  ASSERT_NO_FATAL_FAILURE(ExpectRemovalStageRan(uninstaller, true));
}

TEST_F(RunningCopiesTest, UninstallerAsksOnlyItsConfirmation) {
  StandIn& standIn = StartStandIn();
  CTestProcess uninstaller;
  ASSERT_NO_FATAL_FAILURE(LayOutInstallLog());
  ASSERT_NO_FATAL_FAILURE(StartSetup(uninstaller, "TslUnInst.exe", ""));
  HWND box = WaitForMessageBox(uninstaller, kShowTimeoutMs);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(kConfirmUninstall, ReadMessageBox(box, kPaintTimeoutMs).m_strText.Str());
  ASSERT_TRUE(PressButton(box, IDYES, kEndTimeoutMs));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(uninstaller, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  const std::vector<std::string> lines = Received(standIn);
  ASSERT_FALSE(lines.empty()) << "the stand-in received nothing";
  EXPECT_EQ(CloseRequest(), lines.back());
  ASSERT_NO_FATAL_FAILURE(ExpectRemovalStageRan(uninstaller, false));
}

// ---------------------------------------------------------------------------
// Close request and termination: only a qualifying main window is asked,
// and every instance is ended.

struct WindowCase {
  const char* m_pszTestName;
  const char* m_pszOptions;
  bool m_bAsked;  // its window qualifies: it hears of setup and is asked to close
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) { return out << c.m_pszOptions; }

class CloseRequestTest : public RunningCopiesTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(CloseRequestTest, EndsTheInstanceAskedOrNot) {
  StandIn& standIn = StartStandIn(GetParam().m_pszOptions);
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", "x /s"));
  // It stays open on its own; status 0 is the termination's.
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  const std::vector<std::string> asked{Line(kInstanceAdded, 0, setup.GetId()), CloseRequest()};
  EXPECT_EQ(GetParam().m_bAsked ? asked : std::vector<std::string>{}, Received(standIn));
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, CloseRequestTest,
                         testing::Values(WindowCase{"IgnoresClose", "-ignoreclose", true},
                                         WindowCase{"ToolWindow", "-toolwindow -ignoreclose", false},
                                         WindowCase{"OwnedWindow", "-ownedwindow -ignoreclose", false},
                                         WindowCase{"AnotherTitle", "-title \"Capture Tessaly\" -ignoreclose", false},
                                         WindowCase{"TitleCase", "-title \"TESSALY 6\" -ignoreclose", false}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return info.param.m_pszTestName; });

// ---------------------------------------------------------------------------
// Setup processes in the list.

TEST_F(RunningCopiesTest, SecondSetupProcessIsEndedLikeAnyInstance) {
  StandIn& standIn = StartStandIn();
  CTestProcess first;
  ASSERT_NO_FATAL_FAILURE(StartSetup(first, "setup.exe", "", "first"));
  // The first setup waits in its question, a window titled "Tessaly Setup".
  ASSERT_NE(nullptr, WaitForMessageBox(first, kShowTimeoutMs));

  CTestProcess second;
  ASSERT_NO_FATAL_FAILURE(StartSetup(second, "setup.exe", "x /s", "second"));
  ExpectEndedWithStatus0(first, "the first setup");
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(second));
}

// The stand-ins stay open on the close request: termination ends them and
// leaves their entries behind.
TEST_F(RunningCopiesTest, OwnEntryIsSkippedWithLaterInstancesBehindIt) {
  StandIn& before = StartStandIn("-ignoreclose");
  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", ""));
  HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
  ASSERT_NE(nullptr, box);
  StandIn& after = StartStandIn("-ignoreclose");
  ASSERT_EQ((std::vector<std::uint32_t>{before.Id(), setup.GetId(), after.Id()}), m_list.GetIds());

  ASSERT_TRUE(PressButton(box, IDYES, kEndTimeoutMs));
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  ExpectEndedWithStatus0(before.m_process, "the stand-in listed before setup");
  ExpectEndedWithStatus0(after.m_process, "the stand-in listed after setup");
  // Setup went on past its own entry and took it out at its end; the
  // terminated stand-ins leave theirs behind.
  EXPECT_EQ((std::vector<std::uint32_t>{before.Id(), after.Id()}), m_list.GetIds());
}

// ---------------------------------------------------------------------------
// The list itself, as the stand-ins keep it.

TEST_F(RunningCopiesTest, JoinAndLeaveKeepOrderAndAreAnnounced) {
  StandIn& first = StartStandIn();
  StandIn& second = StartStandIn();
  StandIn& third = StartStandIn();
  ASSERT_EQ((std::vector<std::uint32_t>{first.Id(), second.Id(), third.Id()}), m_list.GetIds());
  EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, second.Id()), Line(kInstanceAdded, 0, third.Id())}),
            WaitForReceived(first, 2));
  EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, third.Id())}), WaitForReceived(second, 1));

  const std::vector<HWND> windows = FindVisibleWindows(second.Id());
  ASSERT_EQ(1u, windows.size());
  ASSERT_TRUE(PostMessageA(windows[0], WM_CLOSE, 0, 0));
  ExpectEndedWithStatus0(second.m_process, "the second stand-in");

  EXPECT_EQ((std::vector<std::uint32_t>{first.Id(), third.Id()}), m_list.GetIds());
  EXPECT_EQ(2u, m_list.GetRawCount());
  EXPECT_EQ(0u, m_list.GetSlot(2)) << "the freed slot";
  const std::string left = Line(kInstanceRemoved, 0, second.Id());
  EXPECT_EQ(left, WaitForReceived(first, 3).back());
  EXPECT_EQ((std::vector<std::string>{left}), WaitForReceived(third, 1));
}

TEST_F(RunningCopiesTest, FullListAddsNothingAndAnnouncesNothing) {
  StandIn& first = StartStandIn();
  const std::vector<unsigned char> original = m_list.Snapshot();
  // Ids of no process: nothing is posted on their account.
  for (std::uint32_t id = 0x7FFF0000; m_list.Append(id); id += 4) {
  }
  const std::vector<unsigned char> full = m_list.Snapshot();
  ASSERT_EQ(1000u, m_list.GetRawCount());

  StandIn& late = StartStandIn("", false);
  EXPECT_EQ(full, m_list.Snapshot()) << "a process joined a full list";
  // A marker posted after the late stand-in was up arrives after anything it posted.
  const std::vector<HWND> windows = FindVisibleWindows(first.Id());
  ASSERT_EQ(1u, windows.size());
  ASSERT_TRUE(PostMessageA(windows[0], kInstanceAdded, 0, 94));
  EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, 94)}), WaitForReceived(first, 1));

  // Leaving, it finds itself nowhere: nothing changes, nothing is posted.
  const std::vector<HWND> lateWindows = FindVisibleWindows(late.Id());
  ASSERT_EQ(1u, lateWindows.size());
  ASSERT_TRUE(PostMessageA(lateWindows[0], WM_CLOSE, 0, 0));
  ExpectEndedWithStatus0(late.m_process, "the late stand-in");
  EXPECT_EQ(full, m_list.Snapshot());
  ASSERT_TRUE(PostMessageA(windows[0], kInstanceAdded, 0, 95));
  EXPECT_EQ(Line(kInstanceAdded, 0, 95), WaitForReceived(first, 2).back());
  EXPECT_EQ(2u, Received(first).size());

  m_list.Restore(original);
}

// ---------------------------------------------------------------------------
// A leftover entry whose id now belongs to an unrelated program.

LRESULT CALLBACK UnrelatedWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(wnd, message, wParam, lParam);
}

TEST_F(RunningCopiesTest, StaleEntryOfAnUnrelatedProgramLeavesItRunning) {
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  CTestProcess notepad;
  ASSERT_TRUE(notepad.Start(CString(system) + "\\notepad.exe", "", m_folder.GetPath()));
  StandIn& standIn = StartStandIn();

  // This test program, too, is unrelated, yet has a window that would
  // qualify as an instance's main window.
  WNDCLASSA wc = {};
  wc.lpfnWndProc = UnrelatedWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "UnrelatedTessalyWindow";
  RegisterClassA(&wc);
  HWND own = CreateWindowExA(0, wc.lpszClassName, "Tessaly look-alike", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                             nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, own);
  ASSERT_TRUE(m_list.Append(notepad.GetId()));
  ASSERT_TRUE(m_list.Append(GetCurrentProcessId()));

  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", "x /s"));
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  EXPECT_TRUE(notepad.IsRunning()) << "an unrelated program was ended";

  // Setup's joining reached the window, its close request did not.
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, own, kInstanceAdded, kInstanceAdded, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, own, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "close request to an unrelated program";

  DestroyWindow(own);
  m_list.RemoveAll(notepad.GetId());
  m_list.RemoveAll(GetCurrentProcessId());
}

// Another vendor's setup.exe that now has the id of a Tessaly process that
// was terminated (its entry stays). It is no instance: nothing asks about it,
// silent or not, and it gets neither a close request nor its end. A real
// instance beside it is still counted alone and ended.
struct StaleSetupCase {
  const char* m_pszTestName;
  const char* m_pszArguments;
  bool m_bWithStandIn;
  CString (*m_program)() = GetOtherVendorSetupPath;
};

std::ostream& operator<<(std::ostream& out, const StaleSetupCase& c) { return out << c.m_pszTestName; }

class StaleSetupEntryTest : public RunningCopiesTest, public testing::WithParamInterface<StaleSetupCase> {};

TEST_P(StaleSetupEntryTest, OtherProductsSetupSurvivesAndIsNotCounted) {
  ASSERT_TRUE(m_folder.CopyIn(GetParam().m_program(), "other\\setup.exe"));
  CTestProcess other;
  ASSERT_TRUE(other.Start(m_folder.GetPathOf("other\\setup.exe"), "", m_folder.GetPathOf("other")))
      << "error " << other.GetStartError();
  ASSERT_TRUE(WaitUntil(kShowTimeoutMs, [&] { return !FindVisibleWindows(other.GetId()).empty(); }))
      << "the other setup showed no window";
  // The list outlives the terminated process while others keep it open:
  // this test program keeps it, without an entry of its own.
  COXInstanceManager keeper(kInstanceListName);
  ASSERT_TRUE(keeper.RemoveInstance(GetCurrentProcessId()));
  ASSERT_TRUE(m_list.Open());
  ASSERT_TRUE(m_list.Append(other.GetId()));
  StandIn* standIn = GetParam().m_bWithStandIn ? &StartStandIn() : nullptr;

  CTestProcess setup;
  ASSERT_NO_FATAL_FAILURE(StartSetup(setup, "setup.exe", GetParam().m_pszArguments));
  if (standIn != nullptr) {
    // One instance, not two.
    ASSERT_NO_FATAL_FAILURE(AnswerQuestion(setup, kOneInstance, IDYES));
    ExpectEndedWithStatus0(standIn->m_process, "the stand-in");
  }
  // No question (else the damaged-setup message would not come first).
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  EXPECT_TRUE(other.IsRunning()) << "another product's setup was closed or ended";
  m_list.RemoveAll(other.GetId());
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, StaleSetupEntryTest,
                         testing::Values(StaleSetupCase{"Interactive", "", false},
                                         StaleSetupCase{"Silent", "-s", false},
                                         StaleSetupCase{"BesideAnInstance", "", true},
                                         // Company and product must both be the instance's.
                                         StaleSetupCase{"SameProductOtherCompany", "-s", true, GetSameProductSetupPath},
                                         StaleSetupCase{"SameCompanyOtherProduct", "-s", true, GetSameCompanySetupPath}),
                         [](const testing::TestParamInfo<StaleSetupCase>& info) { return info.param.m_pszTestName; });

// ---------------------------------------------------------------------------
// A mutex of the list that cannot be created: setup says so and stops.

class ListMutexTakenTest : public testing::TestWithParam<const char*> {};

TEST_P(ListMutexTakenTest, SetupStopsWithAMessageAndChangesNothing) {
  const CString mutexName = CString(GetParam()) + kInstanceListName;
  UniqueHandle squatter(CreateEventA(nullptr, TRUE, FALSE, mutexName));
  ASSERT_TRUE(squatter.IsValid());

  CScratchFolder folder;
  ASSERT_TRUE(folder.CopyIn(GetBuiltSetupPath(), "setup.exe"));
  const FolderSnapshot before = TakeSnapshot(folder.GetPath());
  CTestProcess setup;
  ASSERT_TRUE(setup.Start(folder.GetPathOf("setup.exe"), "", folder.GetPath()));
  HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no message";
  const MessageBoxContent content = ReadMessageBox(box, kPaintTimeoutMs);
  SCOPED_TRACE(DescribeMessageBox(content).Str());
  EXPECT_EQ(kTitle, content.m_strTitle.Str());
  EXPECT_EQ(0, content.m_strText.Find("Tessaly Setup cannot start"));
  EXPECT_EQ((std::vector<int>{IDOK}), content.GetButtonIds());
  EXPECT_EQ(BoxIcon::Hand, content.m_icon);
  ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
  ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(1603u, setup.GetExitCode()) << "the installers' failure status";
  EXPECT_EQ(before, TakeSnapshot(folder.GetPath()));
  UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, CString("COXInstanceManager_FileMap_") + kInstanceListName));
  EXPECT_FALSE(mapping.IsValid()) << "the list was made all the same";
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, ListMutexTakenTest,
                         testing::Values("COXInstanceManager_InstanceList_Mutex_",
                                         "COXInstanceManager_Additional_Mutex_"));

// An administrator's setup while the user's application holds the list:
// CreateMutexA is denied, the mutexes are opened, and setup counts, asks
// about and ends the application as ever.
TEST_F(RunningCopiesTest, DeniedListMutexesAreOpenedAndSetupGoesOn) {
  StandIn& standIn = StartStandIn();
  CTestProcess setup;
  const CString relative = "pkg\\setup.exe";
  ASSERT_TRUE(m_folder.CopyIn(GetBuiltDeniedMutexSetupPath(), relative));
  ASSERT_TRUE(setup.Start(m_folder.GetPathOf(relative), "", m_folder.GetPathOf("pkg")))
      << "error " << setup.GetStartError();
  ASSERT_NO_FATAL_FAILURE(AnswerQuestion(setup, kOneInstance, IDYES));
  ExpectEndedWithStatus0(standIn.m_process, "the stand-in");
  ASSERT_NO_FATAL_FAILURE(ExpectSetupWentOn(setup));
  EXPECT_EQ((std::vector<std::string>{Line(kInstanceAdded, 0, setup.GetId()), CloseRequest()}), Received(standIn));
}

// Denied, and no list to open: the mutexes can be had neither way. Someone
// at the screen is told.
TEST(DeniedListMutexTest, NothingToOpenStopsSetupAsBefore) {
  CScratchFolder folder;
  ASSERT_TRUE(folder.CopyIn(GetBuiltDeniedMutexSetupPath(), "setup.exe"));
  const FolderSnapshot before = TakeSnapshot(folder.GetPath());
  CTestProcess setup;
  ASSERT_TRUE(setup.Start(folder.GetPathOf("setup.exe"), "", folder.GetPath()));
  HWND box = WaitForMessageBox(setup, kShowTimeoutMs);
  ASSERT_NE(nullptr, box) << "no message";
  EXPECT_EQ(0, ReadMessageBox(box, kPaintTimeoutMs).m_strText.Find("Tessaly Setup cannot start"));
  ASSERT_TRUE(PressButton(box, IDOK, kEndTimeoutMs));
  ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs));
  EXPECT_EQ(1603u, setup.GetExitCode());
  EXPECT_EQ(before, TakeSnapshot(folder.GetPath()));
}

// A silent run whose list cannot be had (its names made first by another
// program, its mutex kept by another process so that the wait runs out, or
// denied with nothing to open) has nobody to ask, and may run where nobody
// could answer: it shows nothing, goes on without the list, which finds no
// running copy, and ends as a run with the list would (here the damaged
// setup folder's status 1).
struct UnavailableListCase {
  const char* m_pszTestName;
  bool m_bDeniedBuild;
  // Takes the list away for the run; what it holds goes at the end.
  std::function<UniqueHandle()> m_takeAway;
};

std::ostream& operator<<(std::ostream& out, const UnavailableListCase& c) { return out << c.m_pszTestName; }

class UnavailableListTest : public testing::TestWithParam<UnavailableListCase> {};

TEST_P(UnavailableListTest, AQuietRunShowsNothingAndGoesOn) {
  const UniqueHandle holder = GetParam().m_takeAway();
  ASSERT_TRUE(holder.IsValid() || GetParam().m_bDeniedBuild);
  CScratchFolder folder;
  ASSERT_TRUE(folder.CopyIn(GetParam().m_bDeniedBuild ? GetBuiltDeniedMutexSetupPath() : GetBuiltSetupPath(),
                            "setup.exe"));
  const CString log = folder.GetPathOf("run.log");
  CTestProcess setup;
  ASSERT_TRUE(setup.Start(folder.GetPathOf("setup.exe"), "-quiet -log \"" + log + "\"", folder.GetPath()));
  CString shown;
  EXPECT_TRUE(WaitForExitShowingNothing(setup, kEndTimeoutMs, &shown)) << "shown: " << shown.Str();
  ASSERT_TRUE(setup.WaitForExit(kEndTimeoutMs)) << "the run stalled on the list";
  EXPECT_EQ(1u, setup.GetExitCode());
  const std::string text = ReadFileBytes(log);
  EXPECT_NE(std::string::npos, text.find(" setup: Running copies: the list cannot be read\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find(" setup: ==== Exit status 1: ")) << text;
}

INSTANTIATE_TEST_SUITE_P(
    RunningCopies, UnavailableListTest,
    testing::Values(
        UnavailableListCase{"NamesTaken", false,
                            [] {
                              return UniqueHandle(CreateEventA(
                                  nullptr, TRUE, FALSE, CString("COXInstanceManager_InstanceList_Mutex_") + kInstanceListName));
                            }},
        UnavailableListCase{"MutexKept", false,
                            [] {
                              UniqueHandle mutex(CreateMutexA(
                                  nullptr, FALSE, CString("COXInstanceManager_InstanceList_Mutex_") + kInstanceListName));
                              if (mutex && WaitForSingleObject(mutex.Get(), 5000) != WAIT_OBJECT_0) mutex.Reset();
                              return mutex;
                            }},
        UnavailableListCase{"DeniedWithNothingToOpen", true, [] { return UniqueHandle(); }}),
    [](const testing::TestParamInfo<UnavailableListCase>& info) { return std::string(info.param.m_pszTestName); });

}  // namespace
