#include "install/SpaceCheck.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/SetupSettings.h"
#include "tests/win/RemovalTestSupport.h"

namespace {

// Files in whole units of 64 KB take the same room on any cluster size up
// to 64 KB, so that the expected figures do not depend on the volume.
constexpr uint64_t kUnit = 64 * 1024;

std::string Units(int count) { return std::string(static_cast<size_t>(count) * kUnit, 'u'); }

std::string g_strAskedFolder;
uint64_t g_nAnsweredFree = 0;
bool g_bAnswerKnown = true;

bool RecordingAnswer(const char* folder, uint64_t& freeBytes) {
  g_strAskedFolder = folder;
  freeBytes = g_nAnsweredFree;
  return g_bAnswerKnown;
}

// A setup folder "setup" and an install folder "app\Tessaly 6" in one tree.
class SpaceCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    ASSERT_TRUE(m_tree.MakeFolders("setup"));
    m_settings = CSetupSettings();
    m_settings.m_strSourceDir = m_tree.PathOf("setup").c_str();
    m_settings.m_strInstallDir = m_tree.PathOf("app\\Tessaly 6").c_str();
    m_settings.m_bFreshInstall = 1;
    _putenv("sfxname=");
  }
  void TearDown() override {
    SetFreeSpaceAnswer(nullptr);
    _putenv("sfxname=");
  }

  void WriteList(const std::vector<std::string>& lines) { ASSERT_FALSE(m_tree.WriteLog(lines, "setup\\TslUnInst.log").empty()); }

  CTempTree m_tree;
  CSetupSettings m_settings;
};

struct PlanCase {
  const char* m_pszName;
  std::vector<std::string> m_list;
  std::vector<std::pair<std::string, int>> m_files;  // in the setup folder, sizes in units
  int m_nCountedUnits;
};

TEST_F(SpaceCheckTest, NeedGrowsByEveryFileThePlanCopiesAndNoOther) {
  const PlanCase cases[] = {
      {"plain, renamed and wildcard copies",
       {"File Copy: a.bin", "Make Dir: sub", "File Copy: sub\\*.bin", "File Copy: d.bin > e.bin"},
       {{"a.bin", 1}, {"sub\\b.bin", 2}, {"sub\\c.bin", 3}, {"d.bin", 4}},
       10},
      // This build counts as a program on 64-bit Windows; whether the machine
      // has the library only the run can tell, so it is counted.
      {"x64 and library records", {"File Copy x64: x.bin", "File Copy ind: lib.dll"}, {{"x.bin", 2}, {"lib.dll", 1}}, 3},
      {"records that copy nothing",
       {"File Del: a.bin", "File Overwrite: a.bin", "Make Dir: a.bin", "file copy: a.bin", "Made Dir: a.bin"},
       {{"a.bin", 5}},
       0},
      {"names that lead out are not copied", {"File Copy: ..\\setup\\a.bin", "File Copy: a.bin > ..\\b.bin"},
       {{"a.bin", 3}}, 0},
      {"a folder that a pattern matches is no file", {"File Copy: *"}, {{"folder\\inside.bin", 4}, {"top.bin", 1}}, 1},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.m_pszName);
    ASSERT_TRUE(RemoveFolderTree(m_tree.PathOf("setup")));
    ASSERT_TRUE(m_tree.MakeFolders("setup"));
    ASSERT_NO_FATAL_FAILURE(WriteList(c.m_list));
    // The list alone: the install log and what the run appends to it.
    const uint64_t withoutFiles = MeasureInstallSpace(m_settings).m_nNeeded;
    EXPECT_GT(withoutFiles, 0u) << "the install log takes room too";
    for (const auto& file : c.m_files) ASSERT_TRUE(m_tree.MakeFile("setup\\" + file.first, Units(file.second)));
    EXPECT_EQ(withoutFiles + c.m_nCountedUnits * kUnit, MeasureInstallSpace(m_settings).m_nNeeded);
  }
}

TEST_F(SpaceCheckTest, SettingsFilesBesideTheArchiveAreCounted) {
  ASSERT_NO_FATAL_FAILURE(WriteList({"File Copy: a.bin"}));
  ASSERT_TRUE(m_tree.MakeFile("setup\\a.bin", Units(1)));
  const uint64_t without = MeasureInstallSpace(m_settings).m_nNeeded;
  ASSERT_TRUE(m_tree.MakeFile("download\\TslyCap6.ini", Units(2)));
  ASSERT_TRUE(m_tree.MakeFile("download\\TslyCap6.reg", Units(3)));
  ASSERT_EQ(0, _putenv(("sfxname=" + m_tree.PathOf("download\\Tessaly6Setup.exe")).c_str()));
  EXPECT_EQ(without + 5 * kUnit, MeasureInstallSpace(m_settings).m_nNeeded);
}

struct ReplaceCase {
  const char* m_pszName;
  std::vector<int> m_oldUnits;  // the installed a.bin, b.bin, c.bin
  int m_nNeededUnits;
};

TEST_F(SpaceCheckTest, FilesThatAreReplacedGiveTheirRoomBack) {
  // The new files: a.bin 3 units, b.bin 5, c.bin 2, copied in that order.
  ASSERT_NO_FATAL_FAILURE(WriteList({"File Copy: a.bin", "File Copy: b.bin", "File Copy: c.bin"}));
  const char* names[] = {"a.bin", "b.bin", "c.bin"};
  const int newUnits[] = {3, 5, 2};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_tree.MakeFile(std::string("setup\\") + names[i], Units(newUnits[i])));
  const ReplaceCase cases[] = {
      // Each new copy stands beside its old file until it replaces it.
      {"the same files again need the largest once", {3, 5, 2}, 5},
      // 3 - 1, then 2 + 5 while b.bin is copied, 6 + 2 while c.bin is.
      {"larger files need what they grow by, at its peak", {1, 1, 1}, 8},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.m_pszName);
    // The old install log as large as the new one: it frees what it takes.
    ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
    ASSERT_TRUE(CopyFileA(m_tree.PathOf("setup\\TslUnInst.log").c_str(), m_tree.PathOf("app\\Tessaly 6\\TslUnInst.log").c_str(),
                          FALSE));
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(m_tree.MakeFile(std::string("app\\Tessaly 6\\") + names[i], Units(c.m_oldUnits[i])));
    EXPECT_EQ(c.m_nNeededUnits * kUnit, MeasureInstallSpace(m_settings).m_nNeeded);
  }
}

TEST_F(SpaceCheckTest, FreeSpaceOfTheNearestFolderThereDecides) {
  ASSERT_NO_FATAL_FAILURE(WriteList({"File Copy: a.bin"}));
  ASSERT_TRUE(m_tree.MakeFile("setup\\a.bin", Units(1)));
  SetFreeSpaceAnswer(RecordingAnswer);
  g_bAnswerKnown = true;
  g_nAnsweredFree = 0;
  const uint64_t needed = MeasureInstallSpace(m_settings).m_nNeeded;
  // Neither "app" nor "app\Tessaly 6" is there yet: the tree's folder is asked.
  EXPECT_EQ(m_tree.Root() + "\\", g_strAskedFolder);

  struct Case {
    uint64_t m_nFree;
    bool m_bKnown;
    bool m_bFits;
  };
  const Case cases[] = {{needed, true, true}, {needed - 1, true, false}, {0, false, true}};
  for (const Case& c : cases) {
    g_nAnsweredFree = c.m_nFree;
    g_bAnswerKnown = c.m_bKnown;
    const InstallSpace space = MeasureInstallSpace(m_settings);
    EXPECT_EQ(c.m_bFits, space.Fits()) << c.m_nFree << (c.m_bKnown ? "" : ", unknown");
    EXPECT_EQ(c.m_bKnown, space.m_bFreeKnown);
  }

  ASSERT_TRUE(m_tree.MakeFolders("app\\Tessaly 6"));
  MeasureInstallSpace(m_settings);
  EXPECT_EQ(m_tree.PathOf("app\\Tessaly 6") + "\\", g_strAskedFolder);
}

TEST_F(SpaceCheckTest, VolumeTellsWhatThisUserMayUse) {
  ASSERT_NO_FATAL_FAILURE(WriteList({"File Copy: a.bin"}));
  const InstallSpace space = MeasureInstallSpace(m_settings);
  ULARGE_INTEGER available = {}, total = {}, totalFree = {};
  ASSERT_TRUE(GetDiskFreeSpaceExA(m_tree.Root().c_str(), &available, &total, &totalFree));
  ASSERT_TRUE(space.m_bFreeKnown);
  // Others write to the volume meanwhile: the same figure within 64 MB.
  const uint64_t difference = space.m_nFree > available.QuadPart ? space.m_nFree - available.QuadPart
                                                                   : available.QuadPart - space.m_nFree;
  EXPECT_LT(difference, 64u * 1024 * 1024);
  EXPECT_TRUE(space.Fits());
}

}  // namespace
