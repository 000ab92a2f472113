// Installations onto a small drive: T:, a tmpfs of a few megabytes that
// tests/e2e/small-drive.sh maps into the test prefix. An installation that
// does not fit is refused before anything is written, by the wizard's
// folder page and by a silent run; one that just fits is installed; and when
// the disk fills up after the check, the installed uninstaller still finds
// everything that was placed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/BuiltPrograms.h"
#include "tests/e2e/InstalledProduct.h"
#include "tests/e2e/WizardFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ProductKeys.h"

namespace {

constexpr char kDrive[] = "T:\\";
constexpr char kDestination[] = "T:\\Apps";
// tmpfs gives a file whole pages.
constexpr uint64_t kDriveBlock = 4096;
constexpr DWORD kRunTimeoutMs = 60000;

constexpr DWORD kExitDiskFull = 112;

uint64_t OnDrive(uint64_t size) { return (size + kDriveBlock - 1) / kDriveBlock * kDriveBlock; }

uint64_t FileSize(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What the user may use of the drive, as Windows tells it.
uint64_t DriveFree() {
  ULARGE_INTEGER available = {}, total = {}, totalFree = {};
  if (!GetDiskFreeSpaceExA(kDrive, &available, &total, &totalFree)) return 0;
  return available.QuadPart;
}

// Everything on the drive, as relative paths (folders end with "\").
std::vector<std::string> DriveContents() {
  std::vector<std::string> entries;
  for (const auto& entry : TakeSnapshot(std::string(kDrive))) entries.push_back(entry.first);
  return entries;
}

bool EmptyDrive() {
  bool emptied = true;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA("T:\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = std::string(kDrive) + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      emptied = RemoveFolderTree(path) && emptied;
    else
      emptied = (SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL), DeleteFileA(path.c_str())) && emptied;
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return emptied;
}

// "9.3 MB": a size in tenths of a megabyte, rounded up or down.
std::string Megabytes(uint64_t bytes, bool roundUp) {
  const uint64_t megabyte = 1024 * 1024;
  const uint64_t tenths = (bytes * 10 + (roundUp ? megabyte - 1 : 0)) / megabyte;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

class SmallDriveTest : public WizardFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WizardFixture::SetUp());
    ASSERT_NE(0u, DriveFree()) << "no drive T: (tests/e2e/small-drive.sh maps it for these tests)";
    ASSERT_TRUE(EmptyDrive());
    ASSERT_TRUE(CreateDirectoryA(kDestination, nullptr));
    m_cleanup->AddInstallFolder(kDestination);
    m_nFree = DriveFree();
    m_strInstallDir = kDestination;
  }

  void TearDown() override {
    WizardFixture::TearDown();
    EXPECT_TRUE(EmptyDrive());
  }

  // The payload: the stand-in application, a read-me and a filler file of
  // `fillerSize`, with the uninstaller when asked for.
  SetupFolderContents Payload(uint64_t fillerSize, bool withUninstaller) const {
    SetupFolderContents contents;
    contents.m_files.emplace_back("filler.bin", std::string(static_cast<size_t>(fillerSize), 'f'));
    contents.m_payloadList = {"File Copy: TslyCap6.exe", "File Copy: readme.txt", "File Copy: filler.bin"};
    if (withUninstaller) contents.m_payloadList.insert(contents.m_payloadList.begin(), "File Copy: setup.exe > TslUnInst.exe");
    return contents;
  }

  // What the payload takes on the drive without its filler: the install log
  // (the list, with the few records the run appends, stays within one
  // block) and every file the list copies.
  uint64_t RoomForAllButFiller(const SetupFolderContents& contents) const {
    uint64_t room = OnDrive(1) + OnDrive(FileSize(GetStandInPath(contents.m_strVersion)));
    for (const auto& file : contents.m_files)
      if (file.first != "filler.bin") room += OnDrive(file.second.size());
    if (contents.m_payloadList.front().Find("TslUnInst.exe") >= 0) room += OnDrive(FileSize(contents.m_strSetupProgram));
    return room;
  }

  DWORD RunSilently(const SetupFolderContents& contents) {
    if (!m_setup.Make(contents)) {
      ADD_FAILURE() << "the setup folder could not be made";
      return 0xFFFFFFFF;
    }
    if (!m_setup.Start(m_process, "-s -instdir \"" + CString(kDestination) + "\"")) {
      ADD_FAILURE() << "setup did not start: error " << m_process.GetStartError();
      return 0xFFFFFFFF;
    }
    if (!m_process.WaitForExit(kRunTimeoutMs)) {
      ADD_FAILURE() << "setup did not end";
      return 0xFFFFFFFF;
    }
    return m_process.GetExitCode();
  }

  void ExpectNothingWritten() const {
    EXPECT_EQ(std::vector<std::string>{"Apps\\"}, DriveContents());
    EXPECT_FALSE(AnyProductKeyLeft(kInstalledKeys));
    EXPECT_FALSE(PathExists(CString(m_shellFolders->CommonPrograms().c_str()) + "\\Tessaly 6"));
    EXPECT_FALSE(PathExists(CString(UserPrograms().c_str()) + "\\Tessaly 6"));
  }

  uint64_t m_nFree = 0;
};

// The filler that makes the installation need exactly the drive's free
// space, and that plus one byte, which takes one more block.
struct FitCase {
  const char* m_pszTestName;
  uint64_t m_nFillerBeyondFit;
  DWORD m_nStatus;
};
std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.m_pszTestName; }

class SilentFitTest : public SmallDriveTest, public testing::WithParamInterface<FitCase> {};

TEST_P(SilentFitTest, InstallsWhatFitsAndRefusesTheRestUntouched) {
  const FitCase& c = GetParam();
  SetupFolderContents contents = Payload(0, true);
  const uint64_t room = RoomForAllButFiller(contents);
  ASSERT_GT(m_nFree, room) << "the drive is too small for the test's payload";
  const uint64_t filler = m_nFree - room + c.m_nFillerBeyondFit;
  contents = Payload(filler, true);

  EXPECT_EQ(c.m_nStatus, RunSilently(contents));
  if (c.m_nStatus == kExitDiskFull) {
    ExpectNothingWritten();
    return;
  }
  for (const char* file : {"TslyCap6.exe", "readme.txt", "TslUnInst.exe", "TslUnInst.log"})
    EXPECT_TRUE(PathExists(CString(kDestination) + "\\" + file)) << file;
  EXPECT_EQ(filler, FileSize(CString(kDestination) + "\\filler.bin"));
  EXPECT_EQ(CString(kDestination), ReadMachineValue(kProductKeyPath, "Path"));
}

INSTANTIATE_TEST_SUITE_P(Setup, SilentFitTest,
                         testing::Values(FitCase{"JustFits", 0, 0}, FitCase{"OneByteTooMany", 1, kExitDiskFull}),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.m_pszTestName; });

TEST_F(SmallDriveTest, WizardRefusesNextOnTheFolderPageNamingTheSpaceNeededAndFree) {
  // Twice the drive: the figures are far apart whatever the rounding.
  SetupFolderContents contents = Payload(2 * m_nFree, false);
  const uint64_t needed = RoomForAllButFiller(contents) + OnDrive(2 * m_nFree);
  ASSERT_NO_FATAL_FAILURE(StartWizard(contents, "-instdir \"" + CString(kDestination) + "\""));
  ASSERT_NO_FATAL_FAILURE(GoForwardTo(WizardPage::Folder));
  ASSERT_EQ(CString(kDestination), m_wizard.GetPageControl(kFolderLabel).m_strText);

  ASSERT_TRUE(m_wizard.ClickFrameButton(kNextButton));
  const std::string text = "There is not enough free space on the drive of this folder to install Tessaly 6.\n\n"
                           "Space needed: " + Megabytes(needed, true) + "\nSpace free: " + Megabytes(m_nFree, false) +
                           "\n\nPlease free some space on the drive, or select a different folder.";
  ASSERT_NO_FATAL_FAILURE(ExpectMessageAndConfirm(text.c_str()));
  // The page stays, for another folder; nothing has been written.
  ASSERT_TRUE(m_wizard.WaitForPage(WizardPage::Folder, kStepTimeoutMs)) << "shown: " << m_wizard.GetPage();
  EXPECT_FALSE(m_wizard.IsMessageBoxOpen());
  ExpectNothingWritten();

  ASSERT_NO_FATAL_FAILURE(AnswerCancelQuestion(kCancelButton, IDYES));
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWith(kExitUserStopped));
  ExpectNothingWritten();
}

// A first installation that meets a full disk takes back what it placed:
// the drive holds nothing of it, and nothing is registered.
TEST_F(SmallDriveTest, DiskThatFillsAfterTheCheckTakesTheFirstInstallationBack) {
  // The check is told of room enough; the files need more than the drive.
  SetupFolderContents contents = Payload(0, true);
  contents.m_strSetupProgram = GetBuiltRoomySetupPath();
  const uint64_t room = RoomForAllButFiller(contents);
  ASSERT_GT(m_nFree, room) << "the drive is too small for the test's payload";
  contents.m_payloadList.push_back("Make Dir: data");
  contents.m_payloadList.push_back("File Copy: data\\*.bin");
  const uint64_t part = (m_nFree - room) / 2 + kDriveBlock;
  for (const char* name : {"data\\one.bin", "data\\two.bin", "data\\three.bin"})
    contents.m_files.emplace_back(name, std::string(static_cast<size_t>(part), 'd'));

  EXPECT_EQ(kExitInstallFailed, RunSilently(contents));

  EXPECT_EQ(std::vector<std::string>{}, DriveContents());
  EXPECT_FALSE(AnyProductKeyLeft(kInstalledKeys));
  EXPECT_FALSE(PathExists(CString(m_shellFolders->CommonPrograms().c_str()) + "\\Tessaly 6"));
}

}  // namespace
