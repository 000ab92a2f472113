#include "tools/tslpack/PayloadCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/InstallLog.h"
#include "core/ProductNames.h"
#include "tools/tslpack/FolderFiles.h"
#include "tools/tslpack/PeFacts.h"
#include "tools/tslpack/Wildcard.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadLimit = 511;  // bytes the installer reads of a line
constexpr size_t kPathLimit = 259;  // characters of a Windows path, its terminator aside
const char kDefaultInstallDir[] = "C:\\Program Files (x86)\\Tessaly 6";
const char* const kTags[] = {kTagFileCopy, kTagFileCopyX64, kTagFileCopyInd, kTagFileOverwrite,
                             kTagFileDel,  kTagMakeDir,     kTagMadeDir,     kTagShellLink};
const char* const kCopyTags[] = {kTagFileCopy, kTagFileCopyX64, kTagFileCopyInd};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

std::string FolderPart(const std::string& name) {
  const size_t last = name.find_last_of("\\/");
  return last == std::string::npos ? std::string() : name.substr(0, last);
}

std::string NamePart(const std::string& name) {
  const size_t last = name.find_last_of("\\/");
  return last == std::string::npos ? name : name.substr(last + 1);
}

fs::path InFolder(const std::string& folder, const std::string& relative) {
  std::string native = relative;
  std::replace(native.begin(), native.end(), '\\', '/');
  return fs::path(folder) / native;
}

struct Match {
  std::string name;
  bool isFolder;
};

std::vector<Match> FindMatches(const std::string& setupFolder, const std::string& pattern) {
  std::vector<Match> matches;
  std::error_code error;
  const fs::path folder = InFolder(setupFolder, FolderPart(pattern));
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (MatchesWildcard(entry.path().filename().string(), NamePart(pattern)))
      matches.push_back({entry.path().filename().string(), entry.is_directory(error)});
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.name < b.name; });
  return matches;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A version resource carries its key in UTF-16.
bool HasVersionInformation(const fs::path& program) {
  const std::string bytes = ReadBytes(program);
  const std::string key = "VS_VERSION_INFO";
  std::string wide;
  for (char ch : key) wide += std::string{ch, '\0'};
  return bytes.compare(0, 2, "MZ") == 0 && bytes.find(wide) != std::string::npos;
}

bool IsLibrary(const fs::path& file) {
  return Lower(file.extension().string()) == ".dll" && ReadBytes(file).compare(0, 2, "MZ") == 0;
}

class CPayloadChecker {
 public:
  explicit CPayloadChecker(const std::string& setupFolder) : m_strFolder(setupFolder) {}

  std::vector<PackageProblem> Check() {
    const fs::path list = InFolder(m_strFolder, "TslUnInst.log");
    std::error_code error;
    if (!fs::is_regular_file(list, error)) {
      Error(0, "there is no payload list \"TslUnInst.log\"; setup would refuse the folder as damaged");
    } else {
      const std::string bytes = ReadBytes(list);
      int number = 0;
      for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Read in text mode, a line end of CR LF is a line end alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CheckLine(++number, line);
        start = end + 1;
      }
      for (const auto& parent : m_pendingParents)
        Warning(parent.second, "uninstallers of earlier versions leave the folder \"" + parent.first +
                                   "\" behind: it still holds this subfolder when its own \"Make Dir: \" record "
                                   "is undone; name it again in a later \"Make Dir: \" record for them");
      if (!m_bInstallsUninstaller)
        Error(0, "no record installs TslUnInst.exe (\"File Copy: setup.exe > TslUnInst.exe\"): the installation "
                 "could never be removed");
    }
    CheckFolderFiles();
    const fs::path program = InFolder(m_strFolder, "TslyCap6.exe");
    if (!fs::is_regular_file(program, error) || !HasVersionInformation(program))
      Error(0, "there is no TslyCap6.exe with version information; setup would refuse the folder as damaged");
    for (const char* optional : {"agreement.txt", "HomePage.url"})
      if (!fs::is_regular_file(InFolder(m_strFolder, optional), error))
        Warning(0, std::string("there is no \"") + optional + "\"");
    std::stable_sort(m_problems.begin(), m_problems.end(), [](const PackageProblem& a, const PackageProblem& b) {
      return (a.m_nLine == 0 ? 1 << 30 : a.m_nLine) < (b.m_nLine == 0 ? 1 << 30 : b.m_nLine);
    });
    return m_problems;
  }

 private:
  void Error(int line, const std::string& text) { m_problems.push_back({line, true, text}); }
  void Warning(int line, const std::string& text) { m_problems.push_back({line, false, text}); }

  // The line as the installer reads it: its first 511 bytes, trailing bytes
  // of 0x20 and below cut, but never the first.
  void CheckLine(int number, const std::string& raw) {
    if (raw.size() > kReadLimit)
      Error(number, "the line is " + std::to_string(raw.size()) + " bytes long; the installer reads only the first " +
                        std::to_string(kReadLimit) + " and takes the rest as a line of its own");
    std::string piece = raw.substr(0, kReadLimit);
    while (piece.size() > 1 && static_cast<unsigned char>(piece.back()) <= 0x20) piece.pop_back();
    const CString line(piece.c_str());
    for (const char* tag : kTags) {
      CString argument;
      if (GetRecordArgument(line, tag, argument)) return CheckRecord(number, tag, argument.Str());
    }
    CheckIgnoredLine(number, piece);
  }

  void CheckIgnoredLine(int number, const std::string& piece) {
    const size_t first = piece.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    const std::string rest = piece.substr(first);
    for (const char* tag : kTags) {
      if (!StartsWithNoCase(rest, tag)) continue;
      const std::string why = first > 0 ? "it does not start at the line's first character"
                                        : "tags are matched in exact case";
      Error(number, "the installer ignores this line: " + why + " (\"" + tag + "\")");
      return;
    }
    const size_t colon = rest.find(": ");
    const bool looksLikeTag = colon != std::string::npos && colon > 0 && colon <= 20 &&
                              std::all_of(rest.begin(), rest.begin() + colon, [](unsigned char ch) {
                                return std::isalnum(ch) || ch == ' ';
                              });
    if (looksLikeTag) Warning(number, "\"" + rest.substr(0, colon + 2) + "\" is no record tag; the line is ignored");
  }

  void CheckRecord(int number, const char* tag, const std::string& argument) {
    if (tag == kTagMakeDir) return CheckMakeDir(number, argument);
    if (std::find(std::begin(kCopyTags), std::end(kCopyTags), tag) != std::end(kCopyTags))
      CheckCopy(number, tag, argument);
  }

  void CheckMakeDir(int number, const std::string& folder) {
    if (!IsNameInsideFolder(folder.c_str())) {
      Error(number, "\"" + folder + "\" leads outside the install folder; nothing is made");
      return;
    }
    // Earlier uninstallers removed these folders once each, in record order:
    // a subfolder named after its parent left the parent behind, unless the
    // parent was named again later. Today's go deepest first.
    const std::string parent = Lower(FolderPart(folder));
    if (!parent.empty()) m_pendingParents[parent] = number;
    m_pendingParents.erase(Lower(folder));
    m_madeFolders.insert(Lower(folder));
  }

  void CheckCopy(int number, const char* tag, const std::string& argument) {
    const std::string source = GetSourceName(argument.c_str()).Str();
    const std::string installed = GetInstalledName(argument.c_str()).Str();
    const bool renamed = source != argument;
    if (!IsNameInsideFolder(source.c_str()) || !IsNameInsideFolder(installed.c_str())) {
      Error(number, "\"" + argument + "\" leads outside the setup or install folder; nothing is installed");
      return;
    }
    std::vector<std::string> placed, sources;
    if (HasWildcard(source)) {
      const std::vector<Match> matches = FindMatches(m_strFolder, source);
      if (matches.empty()) Error(number, "\"" + source + "\" matches nothing in the setup folder");
      for (const Match& match : matches) {
        if (match.isFolder) {
          Error(number, "\"" + source + "\" matches the folder \"" + match.name +
                            "\"; a folder ends the record and the files after it are not installed");
          break;
        }
        placed.push_back((FolderPart(source).empty() ? "" : FolderPart(source) + "\\") + match.name);
        sources.push_back(placed.back());
      }
    } else {
      const fs::path file = InFolder(m_strFolder, source);
      std::error_code error;
      if (!fs::exists(file, error))
        Error(number, "\"" + source + "\" is missing from the setup folder");
      else if (fs::is_directory(file, error))
        Error(number, "\"" + source + "\" is a folder, not a file");
      else {
        placed.push_back(renamed ? installed : source);
        sources.push_back(source);
      }
      if (tag == kTagFileCopyInd && fs::is_regular_file(file, error) && !IsLibrary(file))
        Warning(number, "\"" + source + "\" is not a library; \"File Copy ind: \" tests whether Windows can load it");
    }
    const std::string target = renamed ? installed : source;
    const std::string folder = FolderPart(target);
    if (!folder.empty() && m_madeFolders.count(Lower(folder)) == 0)
      Error(number, "copies into the subfolder \"" + folder + "\" with no earlier \"Make Dir: " + folder + "\"");
    for (const std::string& file : placed) NotePlaced(number, file);
    for (std::string file : sources) {
      std::replace(file.begin(), file.end(), '/', '\\');  // as the folder's listing names it
      m_sources.insert(Lower(file));
    }
    CheckMachines(number, tag, sources);
  }

  // A 64-bit file where 32-bit Windows gets it too, or a 32-bit one that only
  // 64-bit Windows gets: one warning for the record, naming the files.
  void CheckMachines(int number, const char* tag, const std::vector<std::string>& sources) {
    const bool x64Record = tag == kTagFileCopyX64;
    std::vector<std::string> wrong;
    for (const std::string& file : sources) {
      PeFacts facts;
      if (ReadPeFacts(InFolder(m_strFolder, file).string(), facts) && facts.m_b64Bit != x64Record)
        wrong.push_back(file);
    }
    if (wrong.empty()) return;
    const std::string which = NameList(wrong);
    if (x64Record)
      Warning(number, "installs 32-bit (PE32) files only on 64-bit Windows: " + which +
                          "; a 32-bit file belongs in a \"File Copy: \" record");
    else
      Warning(number, "installs 64-bit (PE32+) files on 32-bit Windows too, which cannot load them: " + which +
                          "; give them a \"File Copy x64: \" record");
  }

  // What the folder holds beyond the list: files nothing installs or reads,
  // programs and libraries without a signature, and the targets of the
  // shortcuts that every installation makes.
  void CheckFolderFiles() {
    std::vector<std::string> unsignedFiles;
    for (const FolderFile& file : ListFolderFiles(m_strFolder)) {
      const std::string lower = Lower(file.m_strName);
      if (m_sources.count(lower) == 0 && !IsReadBySetup(lower))
        Warning(0, "\"" + file.m_strName + "\" is in the setup folder, but no record installs it and setup does not "
                   "read it; it would only be shipped");
      const std::string extension = Lower(fs::path(file.m_strName).extension().string());
      PeFacts facts;
      if ((extension == ".exe" || extension == ".dll") && ReadPeFacts(file.m_path.string(), facts) &&
          !facts.m_bSigned)
        unsignedFiles.push_back(file.m_strName);
    }
    if (!unsignedFiles.empty())
      Warning(0, "not signed: " + NameList(unsignedFiles) + "; Smart App Control and App Control for Business judge "
                 "every installed program and library, and Microsoft's App Certification Kit asks for each to be "
                 "signed: sign them before the package is made");
    struct Shortcut {
      const char* link;
      const char* target;
    };
    for (const Shortcut& shortcut : {Shortcut{"Tessaly 6", kMainProgramName}, Shortcut{"Tessaly 6 Help", kManualName},
                                     Shortcut{"Read about Tessaly 6", kReadmeName}})
      if (m_placedBy.count(Lower(shortcut.target)) == 0)
        Warning(0, std::string("every installation makes the shortcut \"") + shortcut.link + "\" to " +
                       shortcut.target + ", which no record installs: it would point at nothing");
  }

  // Setup reads its payload list, the licence text, the program's version
  // and itself from the setup folder.
  static bool IsReadBySetup(const std::string& lower) {
    for (const char* name : {"setup.exe", kInstallLogName, kAgreementName, kMainProgramName})
      if (lower == Lower(name)) return true;
    return false;
  }

  // The first few names, then how many more.
  static std::string NameList(const std::vector<std::string>& names) {
    constexpr size_t kShown = 5;
    std::string text;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i > 0 ? ", " : "") + names[i];
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
  }

  void NotePlaced(int number, const std::string& file) {
    if (Lower(file) == "tsluninst.exe") m_bInstallsUninstaller = true;
    const std::string full = std::string(kDefaultInstallDir) + "\\" + file;
    if (full.size() > kPathLimit)
      Warning(number, "\"" + full + "\" is " + std::to_string(full.size()) + " characters, more than Windows' " +
                          std::to_string(kPathLimit) + " under the default install folder");
    const auto earlier = m_placedBy.find(Lower(file));
    if (earlier != m_placedBy.end())
      Error(number, "installs \"" + file + "\", as line " + std::to_string(earlier->second) + " does");
    else
      m_placedBy[Lower(file)] = number;
  }

  std::string m_strFolder;
  std::vector<PackageProblem> m_problems;
  std::set<std::string> m_madeFolders;
  std::map<std::string, int> m_pendingParents;  // folder, line of its subfolder's record
  std::map<std::string, int> m_placedBy;
  std::set<std::string> m_sources;  // setup folder files that a record installs
  bool m_bInstallsUninstaller = false;
};

}  // namespace

std::vector<PackageProblem> CheckSetupFolder(const std::string& setupFolder) {
  return CPayloadChecker(setupFolder).Check();
}

std::string FormatProblem(const PackageProblem& problem) {
  return "TslUnInst.log:" + std::to_string(problem.m_nLine) + ": " + (problem.m_bError ? "error" : "warning") + ": " +
         problem.m_strText;
}
