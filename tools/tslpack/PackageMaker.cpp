#include "tools/tslpack/PackageMaker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/InstallLog.h"
#include "tools/tslpack/FolderFiles.h"
#include "tools/tslpack/PackagePattern.h"

namespace fs = std::filesystem;

namespace {

const char kMainProgram[] = "TslyCap6.exe";
const char kPayloadList[] = "TslUnInst.log";

bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return MatchesPackagePattern(name, pattern); });
}

std::string WindowsName(const fs::path& relative) {
  std::string name = relative.generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::vector<fs::path> SortedEntries(const fs::path& folder, bool folders) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_directory(error) == folders) entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  return entries;
}

void PlanFolder(const fs::path& root, const fs::path& relative, const PackageOptions& options,
                std::vector<std::string>& records, std::vector<std::string>& parents) {
  for (const fs::path& file : SortedEntries(root / relative, false)) {
    const std::string name = WindowsName(relative / file);
    if (relative.empty() && (file == kMainProgram || file == "setup.exe")) continue;
    const char* tag = MatchesAny(name, options.m_ifAbsent)     ? kTagFileCopyInd
                      : MatchesAny(name, options.m_x64Patterns) ? kTagFileCopyX64
                                                                : kTagFileCopy;
    records.push_back(tag + name);
  }
  const std::vector<fs::path> folders = SortedEntries(root / relative, true);
  if (!relative.empty() && !folders.empty()) parents.push_back(WindowsName(relative));
  for (const fs::path& folder : folders) {
    records.push_back(kTagMakeDir + WindowsName(relative / folder));
    PlanFolder(root, relative / folder, options, records, parents);
  }
}

// Whether one folder lies inside the other (or is the other).
bool Overlaps(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const fs::path first = fs::weakly_canonical(a, error), second = fs::weakly_canonical(b, error);
  auto inside = [](const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
      if (o->empty()) break;  // a trailing separator
      else if (i == inner.end() || *i != *o) return false;
    return true;
  };
  return inside(first, second) || inside(second, first);
}

// The names, relative with "/", of what a make of the application folder
// puts into a setup folder: its files and folders, setup.exe, the list.
std::set<std::string> NamesMadeFrom(const std::string& applicationFolder) {
  std::set<std::string> names = {"setup.exe", kPayloadList};
  std::error_code error;
  for (fs::recursive_directory_iterator it(applicationFolder, error), end; !error && it != end; it.increment(error))
    names.insert(it->path().lexically_relative(applicationFolder).generic_string());
  return names;
}

// What the setup folder holds that this make would not make: links and
// foreign files and folders, relative names.
std::vector<std::string> ForeignEntries(const std::string& setupFolder, const std::set<std::string>& made) {
  std::vector<std::string> foreign;
  std::error_code error;
  for (fs::recursive_directory_iterator it(setupFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().lexically_relative(setupFolder).generic_string();
    const bool expected = made.count(name) != 0 && !it->is_symlink(error) &&
                          (it->is_directory(error) || it->is_regular_file(error));
    if (expected) continue;
    foreign.push_back(name);
    if (it->is_directory(error) && !it->is_symlink(error)) it.disable_recursion_pending();
  }
  std::sort(foreign.begin(), foreign.end());
  return foreign;
}

// An empty setup folder to make into, or why there cannot be one. Whatever
// an earlier run left goes, so that nothing of it is shipped.
std::string EmptySetupFolder(const std::string& applicationFolder, const std::string& setupFolder, bool replace) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(setupFolder, error))) return std::string();
  if (!fs::is_directory(fs::symlink_status(setupFolder, error)))
    return "\"" + setupFolder + "\" is not a folder";
  const std::vector<std::string> foreign = ForeignEntries(setupFolder, NamesMadeFrom(applicationFolder));
  if (!foreign.empty()) {
    std::string named = "\"" + foreign.front() + "\"";
    if (foreign.size() > 1) named += " and " + std::to_string(foreign.size() - 1) + " more";
    if (!replace)
      return "\"" + setupFolder + "\" holds " + named +
             ", which tslpack make does not make from this application folder; remove it, or give --replace to "
             "empty the folder first";
    if (!fs::is_regular_file(fs::path(setupFolder) / kPayloadList, error))
      return "\"" + setupFolder + "\" holds " + named + " and no payload list: --replace empties only a setup folder";
  }
  for (const auto& entry : fs::directory_iterator(setupFolder, error)) {
    fs::remove_all(entry.path(), error);  // a link goes as a link
    if (error) return "cannot empty \"" + setupFolder + "\": " + entry.path().string() + ": " + error.message();
  }
  return error ? "cannot read \"" + setupFolder + "\": " + error.message() : std::string();
}

}  // namespace

std::vector<std::string> PlanPayloadList(const std::string& applicationFolder, const PackageOptions& options) {
  std::vector<std::string> records;
  if (fs::is_regular_file(fs::path(applicationFolder) / kMainProgram))
    records.push_back(std::string(kTagFileCopy) + kMainProgram);
  records.push_back(std::string(kTagFileCopy) + "setup.exe > TslUnInst.exe");
  std::vector<std::string> parents;
  PlanFolder(applicationFolder, fs::path(), options, records, parents);
  // Uninstallers of earlier versions remove "Make Dir: " folders once each,
  // in record order, and only when empty: a folder that held a subfolder when
  // its record came is named again after it, deepest first, so that they
  // remove it too.
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) records.push_back(kTagMakeDir + *it);
  for (const std::string& name : options.m_deleteNames) records.push_back(kTagFileDel + name);
  return records;
}

std::string CheckPackagePatterns(const std::string& applicationFolder, const PackageOptions& options) {
  const std::vector<FolderFile> files = ListFolderFiles(applicationFolder);
  struct Given {
    const char* option;
    const std::vector<std::string>& patterns;
  };
  for (const Given& given : {Given{"--x64", options.m_x64Patterns}, Given{"--if-absent", options.m_ifAbsent}})
    for (const std::string& pattern : given.patterns)
      if (std::none_of(files.begin(), files.end(),
                       [&](const FolderFile& file) { return MatchesPackagePattern(file.m_strName, pattern); }))
        return std::string(given.option) + " \"" + pattern + "\" matches no file of the application folder (a pattern "
               "with a folder part matches the path inside the application folder, a bare one a name in any folder)";
  return std::string();
}

std::string MakeSetupFolder(const std::string& applicationFolder, const std::string& setupFolder,
                            const PackageOptions& options) {
  std::error_code error;
  if (!fs::is_directory(applicationFolder, error)) return "no application folder \"" + applicationFolder + "\"";
  if (Overlaps(applicationFolder, setupFolder))
    return "the setup folder \"" + setupFolder + "\" and the application folder \"" + applicationFolder +
           "\" lie inside one another";
  std::string failure = CheckPackagePatterns(applicationFolder, options);
  if (failure.empty()) failure = EmptySetupFolder(applicationFolder, setupFolder, options.m_bReplace);
  if (!failure.empty()) return failure;
  fs::create_directories(setupFolder, error);
  if (error) return "cannot make \"" + setupFolder + "\": " + error.message();
  fs::copy(applicationFolder, setupFolder, fs::copy_options::recursive, error);
  if (error) return "cannot copy the application's files: " + error.message();
  fs::copy_file(options.m_strSetupProgram, fs::path(setupFolder) / "setup.exe", fs::copy_options::overwrite_existing,
                error);
  if (error) return "cannot copy \"" + options.m_strSetupProgram + "\": " + error.message();
  std::ofstream list(fs::path(setupFolder) / kPayloadList, std::ios::binary);
  for (const std::string& record : PlanPayloadList(applicationFolder, options)) list << record << "\r\n";
  return list.flush() ? std::string() : "cannot write the payload list";
}
