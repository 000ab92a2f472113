#include "install/SpaceCheck.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/InstallLog.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/Wow64.h"
#include "framework/Handles.h"
#include "install/PayloadPlan.h"
#include "install/SourceListing.h"

namespace {

FreeSpaceAnswer g_pfnFreeSpaceAnswer = nullptr;

// What the install run appends to the install log at most: an empty line,
// the journal's "File Overwrite: " record, the program group's "Made Dir: "
// record and six "Shell Link: " records.
constexpr uint64_t kAppendedRecordsBytes =
    2 + (sizeof kTagFileOverwrite - 1 + sizeof kKeptJournalName - 1 + 2) + 7 * (12 + MAX_PATH + 2);

bool IsDriveOnly(const CString& path) { return path.GetLength() == 2 && path.GetAt(1) == ':'; }

CString WithBackslash(const CString& folder) { return folder.EndsWith('\\') ? folder : folder + "\\"; }

// The install folder itself, or the nearest folder above it that exists:
// the volume (and any quota on the way) is that folder's.
CString NearestExistingFolder(const CString& installDir) {
  CString folder = installDir;
  while (!folder.IsEmpty()) {
    const CString asked = IsDriveOnly(folder) ? folder + "\\" : folder;
    if (FolderExists(asked)) return asked;
    folder = GetParentDir(folder);
  }
  return CString();
}

bool AskVolumeFreeSpace(const char* folder, uint64_t& freeBytes) {
  ULARGE_INTEGER availableToCaller = {}, total = {}, totalFree = {};
  if (!GetDiskFreeSpaceExA(folder, &availableToCaller, &total, &totalFree)) return false;
  freeBytes = availableToCaller.QuadPart;
  return true;
}

// 0 when the volume does not tell: sizes are then counted as they are.
uint64_t ClusterSizeOf(const CString& folder) {
  char root[MAX_PATH] = "";
  if (!GetVolumePathNameA(folder, root, sizeof root)) return 0;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return 0;
  return static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
}

// Size of a file that is there; false for a folder or nothing.
bool GetFileSize(const CString& path, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// The copies in the order the run makes them, each against what its
// target holds at that moment: on disk at first, then an earlier copy's file.
class CCopyCounter {
 public:
  CCopyCounter(uint64_t clusterSize, const CString& installDir) : m_need(clusterSize), m_strInstallDir(installDir) {}

  // growth: what is appended to the copy later, in the same file.
  void CountCopy(const CString& sourcePath, const CString& target, uint64_t growth = 0) {
    uint64_t size = 0;
    if (!GetFileSize(sourcePath, size)) return;  // not copied
    CountSized(size + growth, target);
  }

  void CountMatching(const CString& sourceDir, const CString& pattern) {
    const CString searchPath = WithBackslash(sourceDir) + pattern;
    const int folderEnd = pattern.ReverseFind('\\');
    const CString toDir = folderEnd >= 0 ? JoinPath(m_strInstallDir, pattern.Left(folderEnd)) : m_strInstallDir;
    CFileSearch search(searchPath, &m_listing);
    if (!search.IsFound()) return;
    do {
      const WIN32_FIND_DATAA& entry = search.Entry();
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // The size as the search found it, as the copy will find it.
      CountSized((static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                 JoinPath(toDir, entry.cFileName));
    } while (search.Next());
  }

  uint64_t GetPeak() const { return m_need.GetPeak(); }

 private:
  void CountSized(uint64_t size, const CString& target) {
    CString key = target;
    key.MakeLower();
    auto known = m_targets.find(key.Str());
    uint64_t replaced = 0;
    if (known != m_targets.end()) {
      replaced = known->second;
    } else if (!GetFileSize(target, replaced)) {
      replaced = 0;
    }
    m_need.AddCopy(size, replaced);
    m_targets[key.Str()] = size;
  }

  CSpaceNeed m_need;
  CString m_strInstallDir;
  std::map<std::string, uint64_t> m_targets;
  CSourceListing m_listing;
};

void CountPayload(const CSetupSettings& settings, const CString& payloadList, CCopyCounter& counter) {
  CLogReader list(payloadList);
  if (!list.IsOpen()) return;
  for (const PayloadStep& step : PlanPayload(list, IsWow64())) {
    if (step.m_eSkip != PayloadSkip::kNone) continue;
    if (step.m_eAction == PayloadAction::kCopyRenamed)
      counter.CountCopy(WithBackslash(settings.m_strSourceDir) + step.m_strSource,
                        JoinPath(settings.m_strInstallDir, step.m_strInstalled));
    else if (step.m_eAction == PayloadAction::kCopyMatching)
      counter.CountMatching(settings.m_strSourceDir, step.m_strArgument);
  }
}

void CountArchiveSettingsFiles(const CString& installDir, CCopyCounter& counter) {
  const char* archive = std::getenv("sfxname");
  if (archive == nullptr) return;
  const CString archiveDir = GetParentDir(archive);
  if (archiveDir.IsEmpty()) return;
  for (const char* name : {kSettingsFileName, kSettingsScriptName})
    counter.CountCopy(JoinPath(archiveDir, name), JoinPath(installDir, name));
}

}  // namespace

void SetFreeSpaceAnswer(FreeSpaceAnswer answer) { g_pfnFreeSpaceAnswer = answer; }

InstallSpace MeasureInstallSpace(const CSetupSettings& settings) {
  InstallSpace space;
  const CString volumeFolder = NearestExistingFolder(settings.m_strInstallDir);
  if (volumeFolder.IsEmpty()) return space;
  const FreeSpaceAnswer askFree = g_pfnFreeSpaceAnswer ? g_pfnFreeSpaceAnswer : AskVolumeFreeSpace;
  space.m_bFreeKnown = askFree(WithBackslash(volumeFolder), space.m_nFree);

  CCopyCounter counter(ClusterSizeOf(volumeFolder), settings.m_strInstallDir);
  const CString payloadList = JoinPath(settings.m_strSourceDir, kInstallLogName);
  // The install log first: it is in place before the first payload file.
  // What the run appends to it later grows the same file, so it is counted
  // with it: a few records often fit in the file's last cluster.
  counter.CountCopy(payloadList, JoinPath(settings.m_strInstallDir, kInstallLogName), kAppendedRecordsBytes);
  CountPayload(settings, payloadList, counter);
  CountArchiveSettingsFiles(settings.m_strInstallDir, counter);
  space.m_nNeeded = counter.GetPeak();
  return space;
}
