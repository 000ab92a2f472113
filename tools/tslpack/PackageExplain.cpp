#include "tools/tslpack/PackageExplain.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "core/InstallLog.h"
#include "core/ProductNames.h"
#include "install/PayloadPlan.h"
#include "tools/tslpack/Wildcard.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

std::string WindowsName(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

// Folders below the install folder: "." names no level of its own.
int Depth(const std::string& folder) {
  int depth = 0;
  for (size_t start = 0; start <= folder.size();) {
    size_t end = folder.find('\\', start);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(start, end - start);
    if (!part.empty() && part != ".") ++depth;
    start = end + 1;
  }
  return depth;
}

std::string FolderPart(const std::string& name) {
  const size_t last = name.find_last_of('\\');
  return last == std::string::npos ? std::string() : name.substr(0, last);
}

std::string NamePart(const std::string& name) {
  const size_t last = name.find_last_of('\\');
  return last == std::string::npos ? name : name.substr(last + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

fs::path InFolder(const std::string& folder, const std::string& relative) {
  std::string native = relative;
  std::replace(native.begin(), native.end(), '\\', '/');
  return fs::path(folder) / native;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Entry {
  std::string name;
  bool isFolder;
};

// What a search of the setup folder returns, in NTFS order: by name
// without regard to case.
std::vector<Entry> FindInSetupFolder(const std::string& setupFolder, const std::string& pattern) {
  std::vector<Entry> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(InFolder(setupFolder, FolderPart(pattern)), error))
    if (MatchesWildcard(entry.path().filename().string(), NamePart(pattern)))
      entries.push_back({entry.path().filename().string(), entry.is_directory(error)});
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return Lower(a.name) < Lower(b.name); });
  return entries;
}

// The lines of a list with their numbers as `tslpack check` counts them:
// one per line end; a line longer than the reader takes comes as pieces
// that keep its number.
std::vector<std::pair<int, CString>> ReadNumberedLines(const fs::path& list) {
  std::vector<std::pair<int, CString>> lines;
  const std::string bytes = ReadBytes(list);
  int number = 0;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    ++number;
    CLogReader reader(bytes.data() + start, end - start);
    CString piece;
    while (reader.ReadLine(piece)) lines.emplace_back(number, piece);
    start = end;
  }
  return lines;
}

// The install folder as the transfer meets it, relative names, keyed in
// lower case as Windows compares them.
struct FolderState {
  bool installFolderExists = false;
  std::set<std::string> folders;
  std::map<std::string, std::string> files;

  bool HasFolder(const std::string& folder) const {
    return folder.empty() ? installFolderExists : folders.count(Lower(folder)) > 0;
  }
  bool IsEmptyFolder(const std::string& folder) const {
    const std::string prefix = Lower(folder) + "\\";
    auto under = [&](const std::string& key) { return key.compare(0, prefix.size(), prefix) == 0; };
    return std::none_of(files.begin(), files.end(), [&](const auto& file) { return under(file.first); }) &&
           std::none_of(folders.begin(), folders.end(), under);
  }
};

FolderState ReadFolderState(const std::string& folder) {
  FolderState state;
  std::error_code error;
  state.installFolderExists = fs::is_directory(folder, error);
  if (!state.installFolderExists) return state;
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = WindowsName(fs::relative(it->path(), folder, error).generic_string());
    if (it->is_directory(error))
      state.folders.insert(Lower(name));
    else
      state.files[Lower(name)] = name;
  }
  return state;
}

std::string Where(const std::string& list, int line) { return "  " + list + ":" + std::to_string(line) + ": "; }

class CExplainer {
 public:
  CExplainer(const std::string& setupFolder, const ExplainOptions& options)
      : m_strSetup(setupFolder), m_options(options) {}

  std::string Explain() {
    const fs::path list = InFolder(m_strSetup, kInstallLogName);
    const std::vector<std::pair<int, CString>> lines = ReadNumberedLines(list);
    std::vector<PayloadStep> plan;
    for (const auto& line : lines) plan.push_back(PlanPayloadRecord(line.first, line.second, m_options.m_b64BitWindows));

    m_strOut = "An installation of " + m_strSetup + " on " + (m_options.m_b64BitWindows ? "64" : "32") +
               "-bit Windows, " +
               (m_options.m_strOver.empty() ? "a first installation" : "over the installation in " + m_options.m_strOver) +
               ".\n";
    if (!m_options.m_strOver.empty()) {
      m_state = ReadFolderState(m_options.m_strOver);
      CleanUp(lines, plan);
    }
    m_strOut += "\nFolders made and files placed:\n";
    // The install log comes first: the payload list's copy makes the folder.
    if (!m_state.installFolderExists) m_strOut += "  makes the install folder, with its parents\n";
    m_state.installFolderExists = true;
    m_strOut += "  " + std::string(kInstallLogName) + ": the payload list, as the install log\n";
    for (const PayloadStep& step : plan) Transfer(step);
    m_strOut += "\nRecords skipped:\n" + m_strSkipped;
    if (m_bFails && m_options.m_strOver.empty()) {
      m_strOut += "\nA record fails, so the first installation ends with 1603 and takes back what it placed:\n"
                  "  the files and folders above, the install log and the install folder go again; no shortcut\n"
                  "  and no registry entry is made\n";
      m_strOut += "\nThe install log it leaves:\n  none\n";
      return m_strOut;
    }
    m_strOut += "\nThe install log it leaves:\n";
    m_strOut += "  " + std::string(kInstallLogName) + " in the install folder: the payload list's " +
                std::to_string(lines.empty() ? 0 : lines.back().first) +
                " lines as they are, an empty line, then a \"" + kTagMadeDir +
                "\" record for the program group and a \"" + kTagShellLink +
                "\" record for each shortcut made; the uninstaller removes by it\n";
    return m_strOut;
  }

 private:
  // What the install run takes away before the transfer, by the
  // uninstaller's rules: the earlier logs' shortcuts and group folders, then
  // the new list's "File Del: " files and its emptied "Make Dir: " folders.
  void CleanUp(const std::vector<std::pair<int, CString>>& lines, const std::vector<PayloadStep>& plan) {
    m_strOut += "\nClean-up of the earlier installation, first:\n";
    for (const char* log : {kEarlierInstallLogName, kInstallLogName}) {
      for (const auto& line : ReadNumberedLines(InFolder(m_options.m_strOver, log))) {
        CString argument;
        if (GetRecordArgument(line.second, kTagShellLink, argument) && IsShortcutPath(argument))
          m_strOut += Where(std::string("earlier ") + log, line.first) + "removes the shortcut " + argument.Str() + "\n";
        else if (GetRecordArgument(line.second, kTagMadeDir, argument))
          m_strOut += Where(std::string("earlier ") + log, line.first) + "removes the folder " + argument.Str() +
                      " and its parents, as far as they are empty\n";
      }
    }
    for (const auto& line : lines) {
      if (!IsRecordOf(line.second, kTagFileDel)) continue;
      const std::string name = WindowsName(GetRemovalName(line.second, kTagFileDel).Str());
      if (!IsNameInsideFolder(name.c_str())) continue;
      for (auto it = m_state.files.begin(); it != m_state.files.end();) {
        const std::string& file = it->second;
        if (Lower(FolderPart(file)) == Lower(FolderPart(name)) && MatchesWildcard(NamePart(file), NamePart(name))) {
          m_strOut += Where(kInstallLogName, line.first) + "deletes " + file + "\n";
          it = m_state.files.erase(it);
        } else {
          ++it;
        }
      }
    }
    // Deepest first, as the uninstaller does: a folder that held only made
    // subfolders is empty by its turn.
    std::vector<const PayloadStep*> madeFolders;
    for (const PayloadStep& step : plan)
      if (step.m_eAction == PayloadAction::kMakeDir && step.m_eSkip == PayloadSkip::kNone) madeFolders.push_back(&step);
    std::stable_sort(madeFolders.begin(), madeFolders.end(), [](const PayloadStep* a, const PayloadStep* b) {
      return Depth(WindowsName(a->m_strInstalled.Str())) > Depth(WindowsName(b->m_strInstalled.Str()));
    });
    for (const PayloadStep* step : madeFolders) {
      const std::string folder = WindowsName(step->m_strInstalled.Str());
      if (m_state.HasFolder(folder) && !folder.empty() && m_state.IsEmptyFolder(folder)) {
        m_strOut += Where(kInstallLogName, step->m_nLine) + "removes the empty folder " + folder + "\n";
        m_state.folders.erase(Lower(folder));
      }
    }
  }

  void Skip(const PayloadStep& step, const std::string& why) {
    m_strSkipped += Where(kInstallLogName, step.m_nLine) + "\"" + step.m_strRecord.Str() + "\": " + why + "\n";
  }

  // A skipped copy that the installer counts as a file not placed.
  void Fail(const PayloadStep& step, const std::string& why) {
    m_bFails = true;
    Skip(step, why);
  }

  void Place(const PayloadStep& step, const std::string& source, const std::string& installed) {
    m_strOut += Where(kInstallLogName, step.m_nLine) + "file " + source + " -> " + installed +
                (step.m_bIfLibraryAbsent ? ", unless Windows finds the library elsewhere" : "") + "\n";
    m_state.files[Lower(installed)] = installed;
  }

  void Transfer(const PayloadStep& step) {
    if (step.m_eSkip != PayloadSkip::kNone) {
      // Blank lines and notes are no records a vendor needs told about.
      if (IsRecordOf(step.m_strRecord, kTagFileDel))
        Skip(step, std::string(DescribePayloadSkip(step.m_eSkip)) +
                       "; before an upgrade, the clean-up deletes the file it names");
      else if (step.m_eSkip == PayloadSkip::kLeadsOutside && step.m_eAction != PayloadAction::kMakeDir)
        Fail(step, DescribePayloadSkip(step.m_eSkip));
      else if (step.m_eSkip != PayloadSkip::kNotARecord || !CString(step.m_strRecord).Trim().IsEmpty())
        Skip(step, DescribePayloadSkip(step.m_eSkip));
      return;
    }
    switch (step.m_eAction) {
      case PayloadAction::kMakeDir:
        return MakeDir(step);
      case PayloadAction::kCopyRenamed:
        return CopyRenamed(step);
      case PayloadAction::kCopyMatching:
        return CopyMatching(step);
      case PayloadAction::kNone:
        return;
    }
  }

  void MakeDir(const PayloadStep& step) {
    const std::string folder = WindowsName(step.m_strInstalled.Str());
    if (!m_state.HasFolder(FolderPart(folder)))
      return Skip(step, "its parent folder \"" + FolderPart(folder) + "\" does not exist; only one level is made");
    if (m_state.HasFolder(folder)) {
      m_strOut += Where(kInstallLogName, step.m_nLine) + "folder " + folder + " (there already)\n";
      return;
    }
    m_strOut += Where(kInstallLogName, step.m_nLine) + "folder " + folder + "\n";
    m_state.folders.insert(Lower(folder));
  }

  void CopyRenamed(const PayloadStep& step) {
    const std::string source = WindowsName(step.m_strSource.Str());
    const std::string installed = WindowsName(step.m_strInstalled.Str());
    std::error_code error;
    if (!fs::is_regular_file(InFolder(m_strSetup, source), error))
      return Fail(step, "\"" + source + "\" is no file of the setup folder");
    if (!m_state.HasFolder(FolderPart(installed)))
      return Fail(step, "the folder \"" + FolderPart(installed) + "\" does not exist");
    Place(step, source, installed);
  }

  void CopyMatching(const PayloadStep& step) {
    const std::string pattern = WindowsName(step.m_strArgument.Str());
    const std::vector<Entry> entries = FindInSetupFolder(m_strSetup, pattern);
    if (entries.empty()) {
      // A name given outright was asked for all the same.
      const std::string why = "\"" + pattern + "\" matches nothing in the setup folder";
      return pattern.find_first_of("*?") == std::string::npos ? Fail(step, why) : Skip(step, why);
    }
    const std::string folder = FolderPart(pattern);
    if (!m_state.HasFolder(folder))
      return Fail(step, "the folder \"" + folder + "\" does not exist, so the first file fails and ends the record");
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      if (entry.isFolder) {
        const std::string why = "the search meets the folder \"" + Join(folder, entry.name) +
                                "\", which ends the record; the files after it are not placed";
        return i + 1 < entries.size() ? Fail(step, why) : Skip(step, why);
      }
      Place(step, Join(folder, entry.name), Join(folder, entry.name));
    }
  }

  std::string m_strSetup;
  ExplainOptions m_options;
  FolderState m_state;
  std::string m_strOut, m_strSkipped;
  bool m_bFails = false;
};

}  // namespace

std::string ExplainSetupFolder(const std::string& setupFolder, const ExplainOptions& options, std::string& failure) {
  std::error_code error;
  if (!fs::is_regular_file(InFolder(setupFolder, kInstallLogName), error)) {
    failure = "there is no payload list \"" + std::string(kInstallLogName) + "\" in " + setupFolder;
    return std::string();
  }
  return CExplainer(setupFolder, options).Explain();
}
