// The option scan on arbitrary arguments and an arbitrary file system.
#include <cstdint>
#include <string>
#include <vector>

#include "app/SetupOptions.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const char kDefaultDir[] = "C:\\Program Files\\Tessaly 6";

bool EqualsNoCase(const std::string& a, const char* b) {
  const std::string other(b);
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = other[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The arguments that follow an "-elevated" (exact case) that is itself
// looked at: its folder, which is no option.
std::vector<bool> TakenByElevated(const std::vector<std::string>& args) {
  std::vector<bool> taken(args.size(), false);
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == "-elevated" && i + 1 < args.size()) taken[++i] = true;
  return taken;
}

bool AnyArgument(const std::vector<std::string>& args, const char* option) {
  const std::vector<bool> taken = TakenByElevated(args);
  for (size_t i = 1; i < args.size(); ++i)
    if (!taken[i] && EqualsNoCase(args[i], option)) return true;
  return false;
}

// Whether the install folder can have come from the argument after an "-instdir".
bool IsCandidate(const std::vector<std::string>& args, const std::string& installDir) {
  const std::vector<bool> taken = TakenByElevated(args);
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (taken[i] || args[i] != "-instdir") continue;
    const std::string& next = args[i + 1];
    if (next == installDir) return true;
    if (next.size() == installDir.size() + 1 && next.compare(0, installDir.size(), installDir) == 0 &&
        (next.back() == '\\' || next.back() == '/'))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ChooseCodePage(data[0] & 1);
  const uint8_t existing = data[1];  // which names exist: decided by a hash of the name
  std::vector<std::string> args{"setup.exe"};
  std::string current;
  for (size_t i = 2; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());

  std::vector<std::string> asked;
  auto exists = [&](const char* path) {
    asked.push_back(path);
    uint8_t hash = existing;
    for (const char* p = path; *p; ++p) hash = static_cast<uint8_t>(hash * 31 + static_cast<uint8_t>(*p));
    return (hash & 1) != 0;
  };
  CSetupSettings settings;
  settings.m_strInstallDir = kDefaultDir;
  settings.m_bFreshInstall = data[1] >> 7;
  ReadSetupOptions(static_cast<int>(argv.size()), argv.data(), settings, exists);

  FuzzCheck(settings.m_bFreshInstall == data[1] >> 7, "fresh install flag untouched");
  FuzzCheck(settings.m_bSilent == 0, "silent flag untouched");
  FuzzCheck(settings.m_bRunAfter == (AnyArgument(args, "-runafter") ? 1 : 0), "-runafter");
  const bool currentUser = AnyArgument(args, "-currentuser");
  FuzzCheck(settings.m_bCurrentUser == (currentUser ? 1 : 0), "-currentuser");
  FuzzCheck(settings.m_bAllUsers == (AnyArgument(args, "-allusers") && !currentUser ? 1 : 0),
            "-allusers, unless -currentuser");
  const std::vector<bool> taken = TakenByElevated(args);
  bool elevated = false;
  for (size_t i = 1; i < args.size(); ++i) elevated = elevated || taken[i];
  FuzzCheck(settings.m_bElevatedStart == (elevated ? 1 : 0), "-elevated with its folder");
  FuzzCheck(settings.m_bAutoStart == (AnyArgument(args, "-autostart") ? 1 : 0), "-autostart");
  FuzzCheck(settings.m_bDesktopIcon == (AnyArgument(args, "-nodeskico") ? 0 : 1), "-nodeskico");
  const std::string& installDir = settings.m_strInstallDir.Str();
  FuzzCheck(installDir == kDefaultDir || (!installDir.empty() && IsCandidate(args, installDir)),
            "install folder is the default or a candidate");
  size_t instdirWithFollower = 0;
  for (size_t i = 1; i + 1 < args.size(); ++i)
    if (!taken[i] && args[i] == "-instdir") ++instdirWithFollower;
  FuzzCheck(asked.size() == instdirWithFollower, "one existence test per candidate");
  return 0;
}
