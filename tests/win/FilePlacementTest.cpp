#include "install/FilePlacement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/KeptAside.h"
#include "core/RestartOperations.h"
#include "tests/win/PlacementFixture.h"
#include "tests/support/BuildFolder.h"

namespace {

const std::string kStandIn = BuiltFile("\\demo\\6.2.1.0\\TslyCap6.exe");
const std::string kNewerStandIn = BuiltFile("\\demo\\7.0.0.0\\TslyCap6.exe");

// The two entry points share one placement; each case runs through both.
enum class Way { kInstallFile, kPlaceFile };
const Way kBothWays[] = {Way::kInstallFile, Way::kPlaceFile};

struct Expected {
  BOOL bInstallFile;
  Placement placement;
};

std::wstring WidePath(const std::string& path) {
  std::wstring wide(path.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
  return wide;
}

const char* Name(Way way) { return way == Way::kInstallFile ? "InstallFile" : "PlaceFile"; }

// Gives the error that the placement left, read at once.
DWORD ExpectPlacement(Way way, const Expected& expected, const char* fileName, const std::string& sourceDir,
                      const std::string& destDir, const char* installedName) {
  if (way == Way::kInstallFile) {
    const BOOL result = InstallFile(fileName, sourceDir.c_str(), destDir.c_str(), installedName);
    const DWORD error = GetLastError();
    EXPECT_EQ(expected.bInstallFile, result);
    return error;
  }
  const Placement result = PlaceFile(fileName, sourceDir.c_str(), destDir.c_str(), installedName);
  const DWORD error = GetLastError();
  EXPECT_EQ(expected.placement, result);
  return error;
}

// A source folder "src" holding "app.dll" and a destination folder "dst",
// in a folder of their own; no delayed operation on them outlives the test.
class FilePlacementTest : public ::testing::Test {
 protected:
  struct Folders {
    CScratchFolder root;
    std::string source = root.MakeSubfolder("src");
    std::string dest = root.MakeSubfolder("dst");
    std::string sourceFile = source + "\\app.dll";
    std::string target = dest + "\\app.dll";

    Folders() { WriteFileBytes(sourceFile, "new version"); }
    ~Folders() { RemovePendingOperationsUnder(root.Path()); }
    std::vector<PendingOperation> Pending() const {
      std::vector<PendingOperation> ours;
      for (const PendingOperation& operation : ReadPendingOperations())
        if (LiesUnder(operation.m_strSource, root.Path())) ours.push_back(operation);
      return ours;
    }
  };
};

// Windows' MoveFileEx refuses to replace a read-only file (access denied);
// Wine's replaces it.
BOOL ReplaceAsWindowsDoes(const char* copyPath, const char* targetPath) {
  const DWORD attributes = GetFileAttributesA(targetPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return MoveFileExA(copyPath, targetPath, MOVEFILE_REPLACE_EXISTING);
}

class ReplacerScope {
 public:
  explicit ReplacerScope(FileReplacer replacer) { SetFileReplacer(replacer); }
  ~ReplacerScope() { SetFileReplacer(nullptr); }
  ReplacerScope(const ReplacerScope&) = delete;
  ReplacerScope& operator=(const ReplacerScope&) = delete;
};

TEST_F(FilePlacementTest, TargetThatCanBeDeletedIsReplacedAtOnce) {
  struct Case {
    const char* name;
    DWORD targetAttributes;  // 0: no target
  };
  struct Rename {
    const char* name;
    FileReplacer replacer;
  };
  for (const Rename rename : {Rename{"the system's rename", nullptr}, Rename{"Windows' rename", ReplaceAsWindowsDoes}})
  for (const Case c : {Case{"absent", 0}, Case{"plain", FILE_ATTRIBUTE_NORMAL},
                       Case{"read-only", FILE_ATTRIBUTE_READONLY}, Case{"hidden", FILE_ATTRIBUTE_HIDDEN},
                       Case{"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
    for (const Way way : kBothWays) {
      SCOPED_TRACE(std::string(c.name) + " target, " + Name(way) + ", " + rename.name);
      const ReplacerScope replacer(rename.replacer);
      Folders f;
      if (c.targetAttributes) {
        ASSERT_TRUE(WriteFileBytes(f.target, "old version, longer than the new one"));
        ASSERT_TRUE(SetFileAttributesA(f.target.c_str(), c.targetAttributes));
      }

      ExpectPlacement(way, {TRUE, Placement::kPlaced}, "app.dll", f.source, f.dest, nullptr);

      EXPECT_EQ("new version", ReadFileBytes(f.target));
      // The copy's attributes, none of the old file's.
      EXPECT_EQ(GetFileAttributesA(f.sourceFile.c_str()), GetFileAttributesA(f.target.c_str()));
      EXPECT_EQ((std::vector<std::string>{"app.dll"}), [&] {
        std::vector<std::string> names;
        for (const auto& entry : TakeSnapshot(f.dest, SnapshotDetail::kAttributesAndBytes)) names.push_back(entry.first);
        return names;
      }());
      EXPECT_TRUE(f.Pending().empty());
    }
  }
}

TEST_F(FilePlacementTest, TargetHeldWithoutSharingWaitsForTheRestart) {
  for (const Way way : kBothWays) {
    SCOPED_TRACE(Name(way));
    Folders f;
    ASSERT_TRUE(WriteFileBytes(f.target, "old version"));
    UniqueFile held = HoldWithoutSharing(f.target);
    ASSERT_TRUE(held);

    ExpectPlacement(way, {FALSE, Placement::kAfterRestart}, "app.dll", f.source, f.dest, nullptr);

    EXPECT_EQ("new version", ReadFileBytes(f.target + ".new"));
    EXPECT_FALSE(PathExists(f.target + ".old"));
    // The old file goes before the new one takes its name.
    EXPECT_EQ((std::vector<PendingOperation>{{f.target, ""}, {f.target + ".new", f.target}}), f.Pending());
    EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
    held.Reset();
    EXPECT_EQ("old version", ReadFileBytes(f.target));
  }
}

TEST_F(FilePlacementTest, StaleNewNameIsReplacedBeforeTheRestart) {
  Folders f;
  ASSERT_TRUE(WriteFileBytes(f.target, "old version"));
  ASSERT_TRUE(WriteFileBytes(f.target + ".new", "an earlier new version that never got its name"));
  UniqueFile held = HoldWithoutSharing(f.target);
  ASSERT_TRUE(held);

  EXPECT_EQ(Placement::kAfterRestart, PlaceFile("app.dll", f.source.c_str(), f.dest.c_str(), nullptr));

  EXPECT_EQ("new version", ReadFileBytes(f.target + ".new"));
  EXPECT_EQ((std::vector<PendingOperation>{{f.target, ""}, {f.target + ".new", f.target}}), f.Pending());
}

// A stale new name that cannot be replaced: nothing is scheduled, so the
// restart cannot take the target away with nothing in its place.
TEST_F(FilePlacementTest, HeldStaleNewNameSchedulesNothing) {
  for (const Way way : kBothWays) {
    SCOPED_TRACE(Name(way));
    Folders f;
    ASSERT_TRUE(WriteFileBytes(f.target, "old version"));
    ASSERT_TRUE(WriteFileBytes(f.target + ".new", "an earlier new version, still held"));
    UniqueFile heldNew = HoldWithoutSharing(f.target + ".new");
    UniqueFile held = HoldWithoutSharing(f.target);
    ASSERT_TRUE(held && heldNew);

    ExpectPlacement(way, {FALSE, Placement::kFailed}, "app.dll", f.source, f.dest, nullptr);

    EXPECT_TRUE(f.Pending().empty());
    EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
    held.Reset();
    heldNew.Reset();
    EXPECT_EQ("old version", ReadFileBytes(f.target));
    EXPECT_EQ("an earlier new version, still held", ReadFileBytes(f.target + ".new"));
  }
}

// Windows refuses the delayed move of the new file (its name is too long for
// it) after it has taken the target's deletion: the move goes to WININIT.INI,
// which only Windows 9x carries out. Elsewhere the deletion is taken back.
TEST_F(FilePlacementTest, ReplacementThatWindowsWillNotFinishIsTakenBack) {
  struct Case {
    const char* name;
    bool bWindows9x;
    bool bWininitFull;
    Placement expected;
    bool bDeletionStays;
  };
  for (const Case c : {Case{"NT family", false, false, Placement::kFailed, false},
                       Case{"Windows 9x", true, false, Placement::kAfterRestart, true},
                       Case{"Windows 9x, WININIT.INI full", true, true, Placement::kFailed, false}}) {
    SCOPED_TRACE(c.name);
    Folders f;
    CSavedWininit wininit;
    const std::string earlier = "NUL=C:\\earlier.tmp";
    std::string section = "[rename]\r\n" + earlier + "\r\n";
    if (c.bWininitFull) section += "NUL=C:\\" + std::string(16300, 'f') + "\r\n";
    ASSERT_TRUE(WriteFileBytes(wininit.Path(), section));
    const std::vector<std::string> entriesBefore = ReadRenameEntries(wininit.Path());
    // The target's path just fits the path limit; with ".new" it does not.
    const std::string name(MAX_PATH - 2 - f.dest.size() - 1, 'l');
    const std::string target = f.dest + "\\" + name;
    ASSERT_EQ(size_t{MAX_PATH - 2}, target.size());
    ASSERT_TRUE(WriteFileBytes(target, "old version"));
    UniqueFile held = HoldWithoutSharing(target);
    ASSERT_TRUE(held);
    CWindowsFamily family(c.bWindows9x);

    EXPECT_EQ(c.expected, PlaceFile("app.dll", f.source.c_str(), f.dest.c_str(), name.c_str()));

    // The new name is past the limit of the functions with ANSI names.
    const std::wstring newName = WidePath(target + ".new");
    if (c.bDeletionStays) {
      EXPECT_EQ((std::vector<PendingOperation>{{target, ""}}), f.Pending());
      EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(newName.c_str()));
    } else {
      EXPECT_TRUE(f.Pending().empty());
    }
    DeleteFileW(newName.c_str());
    EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
    // The entry is written as ever, even where nothing will read it.
    std::vector<std::string> entries = entriesBefore;
    if (!c.bWininitFull) entries.push_back(target + "=" + target + ".new");
    EXPECT_EQ(entries, ReadRenameEntries(wininit.Path()));
    held.Reset();
    EXPECT_EQ("old version", ReadFileBytes(target));
  }
}

TEST_F(FilePlacementTest, RunningProgramIsRenamedAside) {
  for (const Way way : kBothWays) {
    SCOPED_TRACE(Name(way));
    Folders f;
    const std::string running = f.dest + "\\TslyCap6.exe";
    ASSERT_TRUE(CopyFileA(kStandIn.c_str(), running.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(kNewerStandIn.c_str(), (f.source + "\\TslyCap6.exe").c_str(), FALSE));
    CRunningProgram program;
    ASSERT_TRUE(program.Start(running));
    ASSERT_FALSE(DeleteFileA(running.c_str())) << "a running program's file cannot be deleted";

    ExpectPlacement(way, {TRUE, Placement::kPlaced}, "TslyCap6.exe", f.source, f.dest, nullptr);

    EXPECT_EQ(ReadFileBytes(kNewerStandIn), ReadFileBytes(running));
    EXPECT_EQ(ReadFileBytes(kStandIn), ReadFileBytes(running + ".old"));
    EXPECT_FALSE(PathExists(running + ".new"));
    EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
    EXPECT_EQ((std::vector<PendingOperation>{{running + ".old", ""}}), f.Pending());
  }
}

TEST_F(FilePlacementTest, HeldStaleOldNameMakesWayForTheSecondOldName) {
  for (const Way way : kBothWays) {
    SCOPED_TRACE(Name(way));
    Folders f;
    const std::string running = f.dest + "\\TslyCap6.exe";
    ASSERT_TRUE(CopyFileA(kStandIn.c_str(), running.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(kNewerStandIn.c_str(), (f.source + "\\TslyCap6.exe").c_str(), FALSE));
    ASSERT_TRUE(WriteFileBytes(running + ".old", "left from an earlier update"));
    ASSERT_TRUE(WriteFileBytes(running + ".old2", "left from one before"));
    UniqueFile heldOld = HoldWithoutSharing(running + ".old");
    ASSERT_TRUE(heldOld);
    CRunningProgram program;
    ASSERT_TRUE(program.Start(running));

    ExpectPlacement(way, {TRUE, Placement::kPlaced}, "TslyCap6.exe", f.source, f.dest, nullptr);

    EXPECT_EQ(ReadFileBytes(kNewerStandIn), ReadFileBytes(running));
    EXPECT_EQ(ReadFileBytes(kStandIn), ReadFileBytes(running + ".old2"));
    EXPECT_EQ((std::vector<PendingOperation>{{running + ".old", ""}, {running + ".old2", ""}}), f.Pending());
    heldOld.Reset();
    EXPECT_EQ("left from an earlier update", ReadFileBytes(running + ".old"));
  }
}

TEST_F(FilePlacementTest, RenamingCopyInOneFolder) {
  struct Case {
    const char* name;
    DWORD targetAttributes;  // 0: no target
    bool bHeld;
    Expected expected;
    const char* targetAfter;
  };
  // A target that cannot be deleted stays as it is, and InstallFile still
  // reports success.
  for (const Case c : {Case{"absent", 0, false, {TRUE, Placement::kPlaced}, "new version"},
                       Case{"plain", FILE_ATTRIBUTE_NORMAL, false, {TRUE, Placement::kPlaced}, "new version"},
                       Case{"read-only", FILE_ATTRIBUTE_READONLY, false, {TRUE, Placement::kFailed}, "old version"},
                       Case{"held", FILE_ATTRIBUTE_NORMAL, true, {TRUE, Placement::kFailed}, "old version"}}) {
    for (const Way way : kBothWays) {
      SCOPED_TRACE(std::string(c.name) + " target, " + Name(way));
      Folders f;
      const std::string target = f.source + "\\renamed.dll";
      if (c.targetAttributes) {
        ASSERT_TRUE(WriteFileBytes(target, "old version"));
        ASSERT_TRUE(SetFileAttributesA(target.c_str(), c.targetAttributes));
      }
      UniqueFile held;
      if (c.bHeld) held = HoldWithoutSharing(target);

      ExpectPlacement(way, c.expected, "app.dll", f.source, f.source, "renamed.dll");

      held.Reset();
      EXPECT_EQ(c.targetAfter, ReadFileBytes(target));
      EXPECT_EQ("new version", ReadFileBytes(f.sourceFile));
      EXPECT_EQ(2u, TakeSnapshot(f.source, SnapshotDetail::kAttributesAndBytes).size()) << "no names but the two";
      EXPECT_TRUE(f.Pending().empty());
    }
  }
}

// Every written form of one folder, and of one file, that names the source
// file once more: nothing may be deleted, truncated or changed.
TEST_F(FilePlacementTest, SourceAndTargetOneFileUnderTwoForms) {
  Folders f;
  const std::string longFolder = f.root.MakeSubfolder("long folder name");
  const std::string longFile = longFolder + "\\application library.dll";
  const std::string content = "the only copy";
  ASSERT_TRUE(WriteFileBytes(longFile, content));
  ASSERT_TRUE(SetFileAttributesA(longFile.c_str(), FILE_ATTRIBUTE_READONLY));
  char shortFolder[MAX_PATH] = {}, shortFile[MAX_PATH] = {};
  ASSERT_NE(0u, GetShortPathNameA(longFolder.c_str(), shortFolder, MAX_PATH));
  ASSERT_NE(0u, GetShortPathNameA(longFile.c_str(), shortFile, MAX_PATH));
  const std::string shortName = std::string(shortFile).substr(std::string(shortFile).rfind('\\') + 1);
  ASSERT_NE(longFolder, shortFolder);
  ASSERT_NE("application library.dll", shortName);

  std::string upper = longFolder, slashed = longFolder;
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  for (char& ch : slashed)
    if (ch == '\\') ch = '/';
  const std::string dotted = f.root.Path() + "\\.\\src\\..\\long folder name\\.";

  struct Case {
    std::string sourceDir;
    std::string destDir;
    const char* installedName;
  };
  const char* same = nullptr;
  for (const Case& c : std::vector<Case>{
           {longFolder, longFolder, same},
           {longFolder, upper, same},
           {longFolder, longFolder + "\\", same},
           {longFolder + "/", longFolder, same},
           {longFolder, longFolder + "/", same},
           {longFolder, slashed, same},
           {slashed + "/", longFolder + "\\", same},
           {longFolder, shortFolder, same},
           {shortFolder, longFolder, same},
           {longFolder, dotted, same},
           {dotted, longFolder, same},
           {longFolder, longFolder, "APPLICATION LIBRARY.DLL"},
           {longFolder, longFolder, shortName.c_str()},
           {longFolder, dotted, "application library.dll"},
           {longFolder, slashed, shortName.c_str()},
       }) {
    for (const Way way : kBothWays) {
      SCOPED_TRACE(c.sourceDir + " | " + c.destDir + " | " + (c.installedName ? c.installedName : "(no name)") +
                   " | " + Name(way));
      const auto before = TakeSnapshot(f.root.Path(), SnapshotDetail::kAttributesAndBytes);
      ExpectPlacement(way, {TRUE, Placement::kPlaced}, "application library.dll", c.sourceDir, c.destDir,
                      c.installedName);
      EXPECT_EQ(content, ReadFileBytes(longFile));
      EXPECT_EQ(before, TakeSnapshot(f.root.Path(), SnapshotDetail::kAttributesAndBytes));
      EXPECT_TRUE(f.Pending().empty());
    }
  }
}

// The target is the source under a name in another folder (a hard link):
// the placement goes through a free name or a copy beside the target, so the
// source stays whole and the target holds its bytes, in an upgrade too.
TEST_F(FilePlacementTest, TargetLinkedToTheSourceFromAnotherFolderLeavesTheSourceWhole) {
  for (const bool keeping : {false, true}) {
    for (const Way way : kBothWays) {
      SCOPED_TRACE(std::string(keeping ? "upgrade" : "no keeper") + " | " + Name(way));
      Folders f;
      ASSERT_TRUE(CreateHardLinkA(f.target.c_str(), f.sourceFile.c_str(), nullptr));
      CKeptAside keeper;
      if (keeping) ASSERT_TRUE(keeper.Begin(CString(f.dest.c_str())));
      SetActiveKeeper(keeping ? &keeper : nullptr);
      ExpectPlacement(way, {TRUE, Placement::kPlaced}, "app.dll", f.source, f.dest, nullptr);
      SetActiveKeeper(nullptr);
      EXPECT_EQ("new version", ReadFileBytes(f.sourceFile));
      EXPECT_EQ("new version", ReadFileBytes(f.target));
      if (keeping) {
        keeper.RollBack();
        EXPECT_EQ("new version", ReadFileBytes(f.target)) << "the link came back";
        EXPECT_EQ("new version", ReadFileBytes(f.sourceFile));
      }
    }
  }
}

TEST_F(FilePlacementTest, FoldersThatDifferAreNotMistakenForOne) {
  // "dst" and "dst2", and names that only begin alike, stay two places.
  Folders f;
  const std::string dest2 = f.root.MakeSubfolder("src2");  // begins like the source folder
  for (const Way way : kBothWays) {
    SCOPED_TRACE(Name(way));
    DeleteFileA((dest2 + "\\app.dll").c_str());
    ExpectPlacement(way, {TRUE, Placement::kPlaced}, "app.dll", f.source, dest2, nullptr);
    EXPECT_EQ("new version", ReadFileBytes(dest2 + "\\app.dll"));
    EXPECT_EQ("new version", ReadFileBytes(f.sourceFile));
  }
}

TEST_F(FilePlacementTest, MissingSourceOrAFolderTouchesNothing) {
  struct Case {
    const char* name;
    const char* fileName;
  };
  for (const Case c : {Case{"missing source", "absent.dll"}, Case{"source is a folder", "sub"}}) {
    for (const Way way : kBothWays) {
      SCOPED_TRACE(std::string(c.name) + ", " + Name(way));
      Folders f;
      f.root.MakeSubfolder("src\\sub");
      ASSERT_TRUE(WriteFileBytes(f.source + "\\sub\\inside.txt", "in the source"));
      f.root.MakeSubfolder("dst\\sub");
      ASSERT_TRUE(WriteFileBytes(f.dest + "\\sub\\inside.txt", "in the destination"));
      ASSERT_TRUE(WriteFileBytes(f.dest + "\\absent.dll", "installed earlier"));
      const auto before = TakeSnapshot(f.root.Path(), SnapshotDetail::kAttributesAndBytes);

      ExpectPlacement(way, {FALSE, Placement::kFailed}, c.fileName, f.source, f.dest, nullptr);
      ExpectPlacement(way, {FALSE, Placement::kFailed}, c.fileName, f.source, f.source, "other.dll");

      EXPECT_EQ(before, TakeSnapshot(f.root.Path(), SnapshotDetail::kAttributesAndBytes));
      EXPECT_TRUE(f.Pending().empty());
    }
  }
}

TEST_F(FilePlacementTest, FolderInTheWayOfTheTargetStays) {
  for (const Way way : kBothWays) {
    SCOPED_TRACE(Name(way));
    Folders f;
    f.root.MakeSubfolder("dst\\app.dll");
    ASSERT_TRUE(WriteFileBytes(f.target + "\\kept.txt", "kept"));
    const auto before = TakeSnapshot(f.root.Path(), SnapshotDetail::kAttributesAndBytes);

    ExpectPlacement(way, {FALSE, Placement::kFailed}, "app.dll", f.source, f.dest, nullptr);

    EXPECT_EQ(before, TakeSnapshot(f.root.Path(), SnapshotDetail::kAttributesAndBytes));
    EXPECT_TRUE(f.Pending().empty());
  }
}

// A new copy that cannot be made whole (a source that cannot be read, a
// disk that fills up part way) leaves the target exactly as it was, whatever
// state it is in: no partial file, no new name, nothing for the restart.
TEST_F(FilePlacementTest, CopyThatFailsKeepsTheTargetAsItWas) {
  enum class Target { kAbsent, kPlain, kReadOnlyHidden, kRunning, kHeld };
  enum class Failure { kUnreadableSource, kDiskFull };
  struct Case {
    const char* name;
    Target target;
  };
  const std::string newProgram = ReadFileBytes(kNewerStandIn);
  for (const Case c : {Case{"no target", Target::kAbsent}, Case{"plain target", Target::kPlain},
                       Case{"read-only hidden target", Target::kReadOnlyHidden},
                       Case{"running program", Target::kRunning}, Case{"target held without sharing", Target::kHeld}}) {
    for (const Failure failure : {Failure::kUnreadableSource, Failure::kDiskFull}) {
      for (const Way way : kBothWays) {
        SCOPED_TRACE(std::string(c.name) + (failure == Failure::kDiskFull ? ", disk full, " : ", unreadable source, ") +
                     Name(way));
        Folders f;
        const std::string source = f.source + "\\TslyCap6.exe";
        const std::string target = f.dest + "\\TslyCap6.exe";
        ASSERT_TRUE(CopyFileA(kNewerStandIn.c_str(), source.c_str(), FALSE));
        if (c.target != Target::kAbsent) ASSERT_TRUE(CopyFileA(kStandIn.c_str(), target.c_str(), FALSE));
        if (c.target == Target::kReadOnlyHidden)
          ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        const auto before = TakeSnapshot(f.dest, SnapshotDetail::kAttributesAndBytes);
        CRunningProgram program;
        if (c.target == Target::kRunning) ASSERT_TRUE(program.Start(target));
        UniqueFile held;
        if (c.target == Target::kHeld) ASSERT_TRUE(held = HoldWithoutSharing(target));
        UniqueFile heldSource;
        std::unique_ptr<CDiskWithRoom> disk;
        if (failure == Failure::kUnreadableSource) {
          ASSERT_TRUE(heldSource = HoldWithoutSharing(source));
        } else {
          disk = std::make_unique<CDiskWithRoom>(newProgram.size() / 2);
        }

        const DWORD error = ExpectPlacement(way, {FALSE, Placement::kFailed}, "TslyCap6.exe", f.source, f.dest, nullptr);
        // The error is the copy's, not that of the clean-up after it.
        EXPECT_EQ(failure == Failure::kDiskFull ? ERROR_DISK_FULL : ERROR_SHARING_VIOLATION, error);

        EXPECT_TRUE(f.Pending().empty());
        if (disk) {
          // The copy did break off, beside the target, and its part is gone.
          ASSERT_EQ(1u, CDiskWithRoom::Partials().size());
          EXPECT_TRUE(LiesUnder(CDiskWithRoom::Partials()[0], f.dest)) << CDiskWithRoom::Partials()[0];
          EXPECT_FALSE(PathExists(CDiskWithRoom::Partials()[0]));
          disk.reset();
        }
        EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
        held.Reset();
        program.End();
        EXPECT_EQ(before, TakeSnapshot(f.dest, SnapshotDetail::kAttributesAndBytes));
      }
    }
  }
}

// Where no earlier file is there to protect, the bytes are written once,
// straight under the target's name; an earlier file is replaced by a whole
// copy made beside it. The copier sees where each copy went.
TEST_F(FilePlacementTest, OnlyAnEarlierFileIsReplacedThroughACopyBesideIt) {
  struct Recorder {
    static std::vector<std::string>& Targets() {
      static std::vector<std::string> targets;
      return targets;
    }
    static BOOL Copy(const char* sourcePath, const char* targetPath) {
      Targets().push_back(targetPath);
      return CopyFileA(sourcePath, targetPath, FALSE);
    }
  };
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier file" : "no earlier file");
    Folders f;
    if (earlier) {
      ASSERT_TRUE(WriteFileBytes(f.target, "old version"));
    }
    Recorder::Targets().clear();
    SetFileCopier(&Recorder::Copy);
    const Placement placement = PlaceFile("app.dll", f.source.c_str(), f.dest.c_str(), nullptr);
    SetFileCopier(nullptr);
    EXPECT_EQ(Placement::kPlaced, placement);
    EXPECT_EQ("new version", ReadFileBytes(f.target));
    ASSERT_EQ(1u, Recorder::Targets().size());
    EXPECT_EQ(Lowered(earlier ? f.dest + "\\~tslnew.tmp" : f.target), Lowered(Recorder::Targets()[0]));
    EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
  }
}

// The copy that fills the disk is made under a name of its own: a new file
// that took the target's name part way would count as placed to anyone
// reading the folder, and one that took the ".new" name would be moved onto
// the target at the restart.
TEST_F(FilePlacementTest, CopyThatFillsTheDiskTakesNoNameOfTheTarget) {
  Folders f;
  const std::string stale = "an earlier new version that never got its name";
  ASSERT_TRUE(WriteFileBytes(f.target, "old version"));
  ASSERT_TRUE(WriteFileBytes(f.target + ".new", stale));
  UniqueFile held = HoldWithoutSharing(f.target);
  ASSERT_TRUE(held);
  {
    CDiskWithRoom disk(4);
    EXPECT_EQ(Placement::kFailed, PlaceFile("app.dll", f.source.c_str(), f.dest.c_str(), nullptr));
    ASSERT_EQ(1u, CDiskWithRoom::Partials().size());
    for (const std::string& name : {f.target, f.target + ".new", f.target + ".old"})
      EXPECT_NE(Lowered(name), Lowered(CDiskWithRoom::Partials()[0]));
  }
  EXPECT_TRUE(f.Pending().empty());
  EXPECT_TRUE(NewCopiesLeftIn(f.dest).empty());
  EXPECT_EQ(stale, ReadFileBytes(f.target + ".new"));
  held.Reset();
  EXPECT_EQ("old version", ReadFileBytes(f.target));
}

// One restart of the prefix carries out every case at once: a restart
// touches the whole prefix, so no other test relies on one.
TEST_F(FilePlacementTest, ScheduledReplacementsAreDoneAtTheNextRestart) {
  Folders f;
  // A target held without sharing: its replacement waits under ".new".
  const std::string held = f.target;
  ASSERT_TRUE(WriteFileBytes(held, "old version"));
  UniqueFile heldHandle = HoldWithoutSharing(held);
  ASSERT_TRUE(heldHandle);
  // A running program: renamed to ".old", which goes at the restart.
  const std::string running = f.root.MakeSubfolder("running") + "\\TslyCap6.exe";
  ASSERT_TRUE(CopyFileA(kStandIn.c_str(), running.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(kNewerStandIn.c_str(), (f.source + "\\TslyCap6.exe").c_str(), FALSE));
  CRunningProgram program;
  ASSERT_TRUE(program.Start(running));
  // A running program whose ".old" name is held: ".old" and ".old2" both go.
  const std::string runningToo = f.root.MakeSubfolder("stale") + "\\TslyCap6.exe";
  ASSERT_TRUE(CopyFileA(kStandIn.c_str(), runningToo.c_str(), FALSE));
  ASSERT_TRUE(WriteFileBytes(runningToo + ".old", "left from an earlier update"));
  UniqueFile staleHandle = HoldWithoutSharing(runningToo + ".old");
  ASSERT_TRUE(staleHandle);
  CRunningProgram programToo;
  ASSERT_TRUE(programToo.Start(runningToo));
  // A target whose stale new name is held as well: nothing may take it.
  const std::string kept = f.root.MakeSubfolder("kept") + "\\app.dll";
  ASSERT_TRUE(WriteFileBytes(kept, "old version, kept"));
  ASSERT_TRUE(WriteFileBytes(kept + ".new", "stale"));
  UniqueFile keptHandle = HoldWithoutSharing(kept);
  UniqueFile keptNewHandle = HoldWithoutSharing(kept + ".new");
  ASSERT_TRUE(keptHandle && keptNewHandle);
  // The uninstaller's temporary copy, and a plain move.
  const std::string temporary = f.root.PathOf("uni1A2B.tmp");
  ASSERT_TRUE(WriteFileBytes(temporary, "temporary copy"));
  const std::string moved = f.root.PathOf("moved.txt");
  ASSERT_TRUE(WriteFileBytes(f.root.PathOf("moved.txt.new"), "moved at the restart"));

  EXPECT_FALSE(InstallFile("app.dll", f.source.c_str(), f.dest.c_str(), nullptr));
  EXPECT_TRUE(InstallFile("TslyCap6.exe", f.source.c_str(), (f.root.PathOf("running")).c_str(), nullptr));
  EXPECT_TRUE(InstallFile("TslyCap6.exe", f.source.c_str(), (f.root.PathOf("stale")).c_str(), nullptr));
  EXPECT_FALSE(InstallFile("app.dll", f.source.c_str(), (f.root.PathOf("kept")).c_str(), nullptr));
  ScheduleDeleteAtRestart(temporary.c_str());
  ScheduleMoveAtRestart((moved + ".new").c_str(), moved.c_str());

  EXPECT_EQ((std::vector<PendingOperation>{{held, ""},
                                           {held + ".new", held},
                                           {running + ".old", ""},
                                           {runningToo + ".old", ""},
                                           {runningToo + ".old2", ""},
                                           {temporary, ""},
                                           {moved + ".new", moved}}),
            f.Pending());
  const std::string newProgram = ReadFileBytes(kNewerStandIn);
  EXPECT_EQ(newProgram, ReadFileBytes(running));
  EXPECT_EQ(newProgram, ReadFileBytes(runningToo));

  // Nothing of ours may stay open over the restart.
  heldHandle.Reset();
  staleHandle.Reset();
  keptHandle.Reset();
  keptNewHandle.Reset();
  program.End();
  programToo.End();
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  ASSERT_EQ(0, RunAndWait(std::string(system) + "\\wineboot.exe -r", 120000));

  EXPECT_EQ("new version", ReadFileBytes(held));
  EXPECT_EQ(newProgram, ReadFileBytes(running));
  EXPECT_EQ(newProgram, ReadFileBytes(runningToo));
  for (const std::string& gone : {held + ".new", held + ".old", running + ".old", runningToo + ".old",
                                  runningToo + ".old2", temporary, moved + ".new"})
    EXPECT_FALSE(PathExists(gone)) << gone;
  EXPECT_EQ("moved at the restart", ReadFileBytes(moved));
  EXPECT_EQ("old version, kept", ReadFileBytes(kept));
  EXPECT_TRUE(f.Pending().empty());
}

}  // namespace
