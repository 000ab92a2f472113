#include "tools/tslpack/PackageMaker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/InstallLog.h"
#include "tools/tslpack/Wildcard.h"

namespace fs = std::filesystem;

namespace {

const char kMainProgram[] = "TslyCap6.exe";

bool MatchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return MatchesWildcard(name, pattern); });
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
    if (MatchesAny(file.string(), options.m_ifAbsent)) continue;
    records.push_back((MatchesAny(file.string(), options.m_x64Patterns) ? kTagFileCopyX64 : kTagFileCopy) + name);
  }
  const std::vector<fs::path> folders = SortedEntries(root / relative, true);
  if (!relative.empty() && !folders.empty()) parents.push_back(WindowsName(relative));
  for (const fs::path& folder : folders) {
    records.push_back(kTagMakeDir + WindowsName(relative / folder));
    PlanFolder(root, relative / folder, options, records, parents);
  }
}

}  // namespace

std::vector<std::string> PlanPayloadList(const std::string& applicationFolder, const PackageOptions& options) {
  std::vector<std::string> records;
  if (fs::is_regular_file(fs::path(applicationFolder) / kMainProgram))
    records.push_back(std::string(kTagFileCopy) + kMainProgram);
  records.push_back(std::string(kTagFileCopy) + "setup.exe > TslUnInst.exe");
  for (const std::string& library : options.m_ifAbsent) records.push_back(kTagFileCopyInd + library);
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

std::string MakeSetupFolder(const std::string& applicationFolder, const std::string& setupFolder,
                            const PackageOptions& options) {
  std::error_code error;
  if (!fs::is_directory(applicationFolder, error)) return "no application folder \"" + applicationFolder + "\"";
  fs::create_directories(setupFolder, error);
  fs::copy(applicationFolder, setupFolder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) return "cannot copy the application's files: " + error.message();
  fs::copy_file(options.m_strSetupProgram, fs::path(setupFolder) / "setup.exe", fs::copy_options::overwrite_existing,
                error);
  if (error) return "cannot copy \"" + options.m_strSetupProgram + "\": " + error.message();
  std::ofstream list(fs::path(setupFolder) / "TslUnInst.log", std::ios::binary);
  for (const std::string& record : PlanPayloadList(applicationFolder, options)) list << record << "\r\n";
  return list.flush() ? std::string() : "cannot write the payload list";
}
