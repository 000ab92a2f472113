#include "install/MovableSources.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "core/OwnPath.h"
#include "core/PathHelpers.h"
#include "framework/Handles.h"
#include "install/SourceListing.h"

namespace {

// One file, one key: Windows compares names without regard to case, and a
// short name is another spelling of its long one.
std::string Key(const CString& path) {
  CString key = path;
  if (key.Find('~') >= 0) {
    char longPath[MAX_PATH];
    const DWORD length = GetLongPathNameA(path, longPath, sizeof longPath);
    if (length > 0 && length < sizeof longPath) key = longPath;
  }
  key.MakeLower();
  return key.Str();
}

}  // namespace

CMovableSources::CMovableSources(const std::vector<PayloadStep>& plan, const char* sourceDir, const char* listPath,
                                 CSourceListing* listing) {
  for (const PayloadStep& step : plan) {
    if (step.m_eAction == PayloadAction::kCopyRenamed) {
      Take(JoinPath(sourceDir, step.m_strSource));
    } else if (step.m_eAction == PayloadAction::kCopyMatching) {
      const CString pattern = JoinPath(sourceDir, step.m_strArgument);
      const CString folder = GetParentDir(pattern);
      CFileSearch search(pattern, listing);
      if (!search.IsFound()) continue;
      do {
        const WIN32_FIND_DATAA& entry = search.Entry();
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) Take(JoinPath(folder, entry.cFileName));
      } while (search.Next());
    }
  }
  // Both are needed whole after their record: the list is read as the run
  // goes, and the running program's file is its image.
  m_strList = Key(listPath);
  CString ownProgram;
  if (GetOwnProgramPath(ownProgram)) m_strOwnProgram = Key(ownProgram);
}

// Kept in order as it is built, so that each question is a binary search.
void CMovableSources::Take(const CString& sourcePath) {
  std::string key = Key(sourcePath);
  const auto at = std::upper_bound(m_taken.begin(), m_taken.end(), key);
  m_taken.insert(at, std::move(key));
}

CFileMover* CMovableSources::MoverFor(const CString& sourcePath) {
  const std::string key = Key(sourcePath);
  if (key == m_strList || key == m_strOwnProgram) return nullptr;
  const auto takings = std::equal_range(m_taken.begin(), m_taken.end(), key);
  return takings.second - takings.first == 1 ? &m_mover : nullptr;
}
