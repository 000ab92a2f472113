// Linked into a build of the package stub that answers in place of Windows
// where the environment asks for it, since Wine gives neither answer:
// TSL_SFX_NOT_ELEVATED=1, a standard user's token (Wine elevates every
// process); TSL_SFX_NO_SHORT_NAMES=1, a volume that keeps no short names
// (Wine makes one for every name).
#include <windows.h>

#include <cwchar>

#include "sfx/UnpackPlace.h"

namespace {

bool IsAsked(const wchar_t* name) {
  wchar_t value[4];
  return GetEnvironmentVariableW(name, value, 4) == 1 && value[0] == L'1';
}

bool AnswerNotElevated() { return false; }

// GetShortPathName's answer on such a volume: the long path.
DWORD WINAPI AnswerNoShortNames(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
  const DWORD length = static_cast<DWORD>(std::wcslen(longPath));
  if (length >= size) return length + 1;
  std::wcscpy(shortPath, longPath);
  return length;
}

bool SetAnswers() {
  if (IsAsked(L"TSL_SFX_NOT_ELEVATED")) SetPackageElevationAnswer(AnswerNotElevated);
  if (IsAsked(L"TSL_SFX_NO_SHORT_NAMES")) SetShortPathAnswer(AnswerNoShortNames);
  return true;
}

// During static initialisation, before the stub asks.
const bool g_bAnswersSet = SetAnswers();

}  // namespace
