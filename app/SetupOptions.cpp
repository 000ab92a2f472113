#include "app/SetupOptions.h"

#include <cstring>

#include "app/ElevatedArguments.h"

namespace {

bool EqualsNoCase(const char* arg, const char* option) { return CString(arg).CompareNoCase(option) == 0; }

// The folder after "-instdir", or empty when nothing of that name exists.
CString TakeInstallDirCandidate(const char* arg, const PathExistsTest& exists) {
  CString candidate(arg);
  if (!exists(candidate)) return CString();
  if (candidate.EndsWith('\\') || candidate.EndsWith('/')) candidate = candidate.Left(candidate.GetLength() - 1);
  return candidate;
}

// A start through the elevation prompt. The folder need not exist yet: the
// installation makes it.
void TakeChosenFolder(const char* arg, CSetupSettings& settings) {
  settings.m_bElevatedStart = 1;
  settings.m_strChosenDir = arg;
  if (settings.m_strChosenDir.EndsWith('\\') || settings.m_strChosenDir.EndsWith('/'))
    settings.m_strChosenDir = settings.m_strChosenDir.Left(settings.m_strChosenDir.GetLength() - 1);
}

}  // namespace

void ReadSetupOptions(int argc, const char* const* argv, CSetupSettings& settings, const PathExistsTest& exists) {
  CString installDir;
  for (int i = 1; i < argc; ++i) {
    // The folder's own argument is looked at as an option too, on the next turn.
    if (std::strcmp(argv[i], "-instdir") == 0 && i + 1 < argc)
      installDir = TakeInstallDirCandidate(argv[i + 1], exists);
    else if (std::strcmp(argv[i], kElevatedOption) == 0 && i + 1 < argc)
      TakeChosenFolder(argv[++i], settings);
    else if (EqualsNoCase(argv[i], "-runafter"))
      settings.m_bRunAfter = 1;
    else if (EqualsNoCase(argv[i], "-allusers"))
      settings.m_bAllUsers = 1;
    else if (EqualsNoCase(argv[i], "-currentuser"))
      settings.m_bCurrentUser = 1;
    else if (EqualsNoCase(argv[i], "-autostart"))
      settings.m_bAutoStart = 1;
    else if (EqualsNoCase(argv[i], "-nodeskico"))
      settings.m_bDesktopIcon = 0;
  }
  if (!installDir.IsEmpty()) settings.m_strInstallDir = installDir;
  // Named outright, the user's own scope outweighs the preset of all users.
  if (settings.m_bCurrentUser) settings.m_bAllUsers = 0;
}
