#include "core/Elevation.h"

#include <windows.h>

#include "framework/Handles.h"

namespace {

ElevationAnswer g_pfnElevationAnswer = nullptr;

// Windows before Vista has no elevation: there the rights come with the group.
bool IsAdministratorsMember() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

bool AskToken() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) {
    // Windows without security (9x) has no rights to lack.
    return GetLastError() == ERROR_CALL_NOT_IMPLEMENTED;
  }
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size))
    return elevation.TokenIsElevated != 0;
  return IsAdministratorsMember();
}

}  // namespace

bool IsProcessElevated() { return g_pfnElevationAnswer != nullptr ? g_pfnElevationAnswer() : AskToken(); }

void SetElevationAnswer(ElevationAnswer answer) { g_pfnElevationAnswer = answer; }

bool MayInstallForScope(bool allUsers) { return !allUsers || IsProcessElevated(); }
