/*
 * Builds warning texts for programs that carry no signature. For a setup folder it looks at
 * setup.exe and at whichever source the payload list installs as the uninstaller, and merges the
 * two into one warning when they are the same file. The results are advice only: a file that
 * cannot be read as a PE program gives no warning.
 */
#include "tools/tslpack/UnsignedInputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/InstallLog.h"
#include "tools/tslpack/PeFacts.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return text;
}

// The source that a "File Copy: X > TslUnInst.exe" record names; empty when
// no record installs the uninstaller.
std::string UninstallerSource(const std::string& setupFolder) {
  // A list that cannot be opened yields no lines and so ends in the empty result. The first
  // matching record decides.
  std::ifstream list(fs::path(setupFolder) / "TslUnInst.log", std::ios::binary);
  for (std::string line; std::getline(list, line);) {
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 0x20) line.pop_back();
    CString argument;
    if (!GetRecordArgument(CString(line.c_str()), kTagFileCopy, argument)) continue;
    if (Lower(GetInstalledName(argument).Str()) == "tsluninst.exe") return GetSourceName(argument).Str();
  }
  return std::string();
}

// True only when the facts could be read and show no signature; a missing file gives false.
bool IsUnsignedProgram(const fs::path& path) {
  PeFacts facts;
  return ReadPeFacts(path.string(), facts) && !facts.m_bSigned;
}

}  // namespace

std::vector<std::string> UnsignedSetupWarnings(const std::string& setupFolder) {
  std::vector<std::string> warnings;
  const std::string source = UninstallerSource(setupFolder);
  const bool sameFile = Lower(source) == "setup.exe";
  if (IsUnsignedProgram(fs::path(setupFolder) / "setup.exe"))
    warnings.push_back((fs::path(setupFolder) / "setup.exe").string() + " is not signed" +
                       (sameFile ? ", and it is installed as the uninstaller TslUnInst.exe" : "") +
                       ": sign it with tslpack sign before packing (a tslpack make after signing copies it again)");
  std::string native = source;
  std::replace(native.begin(), native.end(), '\\', '/');
  // An empty source would name the folder itself, and setup.exe has had its warning above.
  if (!source.empty() && !sameFile && IsUnsignedProgram(fs::path(setupFolder) / native))
    warnings.push_back((fs::path(setupFolder) / native).string() +
                       " is not signed, and it is installed as the uninstaller TslUnInst.exe: sign it before packing");
  return warnings;
}

std::string UnsignedPackageWarning(const std::string& package) {
  if (!IsUnsignedProgram(package)) return std::string();
  return package + " is not signed: sign it with tslpack sign before it is described, since the signature changes "
                   "its SHA-256 and Smart App Control judges the download by it";
}
