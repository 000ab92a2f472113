// The owned-folder rules on arbitrary bytes, single-byte and code page 932:
// whatever a log names, an accepted record lies strictly below an owned
// folder, and a climb never leaves it.
#include <cstdint>
#include <string>
#include <vector>

#include "install/FolderRightsRule.h"
#include "tests/fuzz/FuzzSupport.h"
#include "uninstall/OwnedPaths.h"
#include "uninstall/RemovalStageArguments.h"

namespace {

// The folder's bytes, then a backslash that is a character of its own.
bool StrictlyBelow(const CString& folder, const CString& path) {
  const size_t length = static_cast<size_t>(folder.GetLength());
  if (path.Str().size() <= length + 1 || path.GetAt(static_cast<int>(length)) != '\\') return false;
  return CharStarts(path.Str())[length] && path.Left(static_cast<int>(length)).CompareNoCase(folder) == 0;
}

void CheckCanonical(const CString& path) {
  if (!IsCanonicalLocalPath(path)) return;
  // Whole characters: a trail byte may equal a backslash.
  FuzzCheck(path.Find('/') < 0, "a canonical path has no slash");
  FuzzCheck(path.Find("\\\\") < 0, "a canonical path has no empty part");
  FuzzCheck(!path.EndsWith('\\'), "a canonical path has no trailing backslash");
  FuzzCheck(path.Find(':', 2) < 0, "a canonical path has no second colon");
}

void CheckRecords(const std::vector<OwnedFolder>& folders, const CString& record) {
  const int link = AcceptLinkRecord(folders, "Tessaly", record);
  if (link >= 0) {
    FuzzCheck(IsCanonicalLocalPath(record), "an accepted shortcut is a canonical path");
    FuzzCheck(StrictlyBelow(folders[static_cast<size_t>(link)].m_strPath, record), "an accepted shortcut lies below");
    FuzzCheck(record.Right(4).CompareNoCase(".lnk") == 0, "an accepted shortcut is a .lnk file");
  }
  CString folder;
  const int made = AcceptMadeDirRecord(folders, record, folder);
  if (made < 0) return;
  const CString& limit = folders[static_cast<size_t>(made)].m_strPath;
  for (CString current = folder; !current.IsEmpty();) {
    FuzzCheck(StrictlyBelow(limit, current), "the climb stays below its owned folder");
    const CString next = GetParentBelow(current, limit);
    FuzzCheck(next.IsEmpty() || next.GetLength() < current.GetLength(), "each step of the climb is shorter");
    current = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ChooseCodePage(data[0] & 1);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // An owned folder of the input's own, then the record.
  const size_t split = bytes.find('\n');
  const std::string owned = bytes.substr(0, split);
  const std::string record = split == std::string::npos ? bytes : bytes.substr(split + 1);
  const CString ownedPath(owned.substr(0, owned.find('\0')).c_str());
  const CString recordPath(record.substr(0, record.find('\0')).c_str());
  const std::vector<OwnedFolder> folders = {{OwnedKind::kInstallFolder, ownedPath},
                                            {OwnedKind::kDesktop, "C:\\Users\\Public\\Desktop"},
                                            {OwnedKind::kPrograms, ownedPath + "\\Programs"}};
  CheckCanonical(ownedPath);
  CheckCanonical(recordPath);
  CheckRecords(folders, recordPath);
  if (IsUninstallerPathForm(recordPath)) CheckCanonical(recordPath);
  if (NeedsProgramFilesRights(true, recordPath, {ownedPath}))
    FuzzCheck(!StrictlyBelow(ownedPath, recordPath) || !IsCanonicalLocalPath(ownedPath),
              "a folder below Program Files keeps its permissions");
  return 0;
}
