#include "core/KeptAside.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/RestartOperations.h"
#include "core/SetupLog.h"

namespace {

// Journal lines, each ended by a line break, so that a line that a kill cut
// short is known and ignored (its step was never begun: a line is written
// before the step it names):
//   "K <n> <path>": the file at path moves to the kept folder as <n>;
//   "N <path>": path did not exist and is made by this run;
//   "C": the run succeeded, what is kept only waits to be cleared.
constexpr char kKeptLine = 'K';
constexpr char kNewLine = 'N';
constexpr char kCommitLine = 'C';

CKeptAside* g_activeKeeper = nullptr;

// One path under the forms a caller may give: slashes, doubled separators.
CString Canonical(const CString& path) {
  CString canonical(path);
  canonical.Replace('/', '\\');
  while (canonical.Replace("\\\\", "\\") > 0) {
  }
  return canonical;
}

CString KeptFolder(const CString& installDir) { return JoinPath(installDir, kKeptFolderName); }

CString KeptFile(const CString& installDir, int index) {
  CString name;
  name.Format("%d", index);
  return JoinPath(KeptFolder(installDir), name);
}

struct JournalEntry {
  char m_kind;
  int m_index;
  CString m_path;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A journal lies in a folder that others may have written to before setup
// took it over: a line acts only on a path below the install folder, and
// never on one that climbs out of it again.
bool LiesInInstallFolder(const CString& installDir, const CString& path) {
  CString folder(installDir);
  while (folder.EndsWith('\\') || folder.EndsWith('/')) folder = folder.Left(folder.GetLength() - 1);
  const int length = folder.GetLength();
  if (length == 0 || path.GetLength() <= length + 1 || !IsSeparator(path.GetAt(length)) ||
      path.Left(length).CompareNoCase(folder) != 0)
    return false;
  CString rest = path.Mid(length);
  rest.Replace('/', '\\');
  rest += '\\';
  return rest.Find("\\..\\") < 0 && rest.Find("\\.\\") < 0;
}

bool ReadJournal(const CString& installDir, const CString& path, std::vector<JournalEntry>& entries) {
  UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  std::string text;
  char buffer[16384];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    JournalEntry entry = {line[0], 0, CString()};
    if (entry.m_kind == kKeptLine) {
      const size_t space = line.find(' ', 2);
      if (line.size() < 4 || line[1] != ' ' || space == std::string::npos) continue;
      entry.m_index = std::atoi(line.substr(2, space - 2).c_str());
      entry.m_path = CString(line.substr(space + 1));
    } else if (entry.m_kind == kNewLine) {
      if (line.size() < 3 || line[1] != ' ') continue;
      entry.m_path = CString(line.substr(2));
    } else if (entry.m_kind != kCommitLine) {
      continue;
    }
    if (entry.m_kind != kCommitLine && !LiesInInstallFolder(installDir, entry.m_path)) {
      LogFormat("Journal line passed over, not inside %s: %s", installDir.GetString(), entry.m_path.GetString());
      continue;
    }
    entries.push_back(entry);
  }
  return true;
}

// A file in use goes at the next restart (true then). attributes: as the
// folder search found them (each call of its own costs a look-up).
bool DeleteOrSchedule(const CString& path, DWORD attributes) {
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) return false;
  LogFormat("Kept file in use, deleted at the next restart: %s", path.GetString());
  ScheduleDeleteAtRestart(path);
  return true;
}

void ClearKeptFolder(const CString& installDir) {
  const CString folder = KeptFolder(installDir);
  WIN32_FIND_DATAA entry;
  UniqueFind search(FindFirstFileA(JoinPath(folder, "*"), &entry));
  if (search) {
    bool bScheduled = false;
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const CString path = JoinPath(folder, entry.cFileName);
      if (DeleteOrSchedule(path, entry.dwFileAttributes)) bScheduled = true;
    } while (FindNextFileA(search.Get(), &entry));
    search.Reset();
    if (bScheduled) {
      ScheduleDeleteAtRestart(folder);
      return;
    }
  }
  RemoveDirectoryA(folder);
}

// Never above the install folder, which the journal lies in.
bool MakeFolderBelow(const CString& installDir, const CString& folder) {
  if (folder.GetLength() <= installDir.GetLength()) return false;
  if (CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  if (GetLastError() != ERROR_PATH_NOT_FOUND || !MakeFolderBelow(installDir, GetParentDir(folder))) return false;
  return CreateDirectoryA(folder, nullptr) != FALSE;
}

// A subfolder that came out empty once its files were kept aside may have
// gone with them: it is made again for the file.
bool MoveBack(const CString& installDir, const CString& kept, const CString& path) {
  if (MoveFileExA(kept, path, MOVEFILE_REPLACE_EXISTING)) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_PATH_NOT_FOUND) return false;
  if (!MakeFolderBelow(installDir, GetParentDir(path))) {
    SetLastError(error);
    return false;
  }
  return MoveFileExA(kept, path, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

// Back to the earlier version: in the journal's reverse order, so that a
// name that the run took twice ends with what was there first.
bool RestoreEarlierFiles(const CString& installDir, const std::vector<JournalEntry>& entries) {
  bool bWhole = true;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->m_kind == kNewLine) {
      SetFileAttributesA(entry->m_path, FILE_ATTRIBUTE_NORMAL);
      if (DeleteFileA(entry->m_path)) LogFormat("Taken back: %s", entry->m_path.GetString());
      continue;
    }
    if (entry->m_kind != kKeptLine) continue;
    const CString kept = KeptFile(installDir, entry->m_index);
    // Not kept: the file never left its place.
    if (GetFileAttributesA(kept) == INVALID_FILE_ATTRIBUTES) continue;
    SetFileAttributesA(entry->m_path, FILE_ATTRIBUTE_NORMAL);
    if (MoveBack(installDir, kept, entry->m_path)) {
      LogFormat("Earlier file restored: %s", entry->m_path.GetString());
    } else {
      ReportFailure("restore earlier file", entry->m_path, GetLastError());
      bWhole = false;
    }
  }
  return bWhole;
}

bool FinishJournal(const CString& installDir, const std::vector<JournalEntry>& entries) {
  bool bCommitted = false;
  for (const JournalEntry& entry : entries) bCommitted = bCommitted || entry.m_kind == kCommitLine;
  if (!bCommitted && !RestoreEarlierFiles(installDir, entries)) return false;
  ClearKeptFolder(installDir);
  DeleteFileA(JoinPath(installDir, kKeptJournalName));
  return true;
}

}  // namespace

bool CKeptAside::Begin(const CString& installDir) {
  m_installDir = installDir;
  m_nKept = 0;
  if (!CreateDirectoryA(KeptFolder(installDir), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  m_journal.Reset(CreateFileA(JoinPath(installDir, kKeptJournalName), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!m_journal) {
    const DWORD error = GetLastError();
    RemoveDirectoryA(KeptFolder(installDir));
    SetLastError(error);
    return false;
  }
  return true;
}

bool CKeptAside::Write(const CString& line) {
  const CString text = line + "\r\n";
  DWORD written = 0;
  // What is written is the system's once the call returns: an ended process
  // loses none of it.
  return WriteFile(m_journal.Get(), text.GetString(), static_cast<DWORD>(text.GetLength()), &written, nullptr) &&
         written == static_cast<DWORD>(text.GetLength());
}

CString CKeptAside::NoteKeptAside(const CString& target) {
  if (!IsKeeping()) return CString();
  const int index = m_nKept + 1;
  CString line;
  line.Format("%c %d %s", kKeptLine, index, target.GetString());
  if (!Write(line)) return CString();
  m_nKept = index;
  return KeptFile(m_installDir, index);
}

bool CKeptAside::KeepAside(const CString& target) {
  const CString kept = NoteKeptAside(target);
  return !kept.IsEmpty() && MoveFileExA(target, kept, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool CKeptAside::NoteNew(const CString& target) {
  if (!IsKeeping()) return false;
  CString line;
  line.Format("%c %s", kNewLine, target.GetString());
  return Write(line);
}

CString CKeptAside::KeptPathOf(const CString& target) const {
  std::vector<JournalEntry> entries;
  if (m_installDir.IsEmpty() || !ReadJournal(m_installDir, JoinPath(m_installDir, kKeptJournalName), entries)) return CString();
  for (const JournalEntry& entry : entries)
    if (entry.m_kind == kKeptLine && Canonical(entry.m_path).CompareNoCase(Canonical(target)) == 0) {
      const CString kept = KeptFile(m_installDir, entry.m_index);
      return GetFileAttributesA(kept) != INVALID_FILE_ATTRIBUTES ? kept : CString();
    }
  return CString();
}

void CKeptAside::Commit() {
  if (!IsKeeping()) return;
  if (!Write("C")) {
    // Without its commit a later run would take this good upgrade back.
    ReportFailure("write the journal", JoinPath(m_installDir, kKeptJournalName), GetLastError());
  }
  m_journal.Reset();
  m_bCommitted = true;
}

void CKeptAside::ClearKept() {
  if (!m_bCommitted) return;
  m_bCommitted = false;
  ClearKeptFolder(m_installDir);
  DeleteFileA(JoinPath(m_installDir, kKeptJournalName));
}

void CKeptAside::RollBack() {
  if (!IsKeeping()) return;
  m_journal.Reset();
  LogLine("The upgrade is taken back: the earlier version's files come back");
  RecoverKeptAside(m_installDir);
}

bool RecoverKeptAside(const CString& installDir) {
  const CString journal = JoinPath(installDir, kKeptJournalName);
  std::vector<JournalEntry> entries;
  if (!ReadJournal(installDir, journal, entries)) return true;
  LogFormat("Journal of an earlier run found: %s", journal.GetString());
  return FinishJournal(installDir, entries);
}

void DiscardKeptAside(const CString& installDir) {
  ClearKeptFolder(installDir);
  DeleteFileA(JoinPath(installDir, kKeptJournalName));
}

CKeptAside* GetActiveKeeper() { return g_activeKeeper; }
void SetActiveKeeper(CKeptAside* keeper) { g_activeKeeper = keeper; }
