#include "framework/RedirectionTrust.h"

#include <windows.h>

namespace {

// Not in the headers of this build: the policy's number and its flags.
constexpr int kProcessRedirectionTrustPolicy = 16;
constexpr DWORD kEnforceRedirectionTrust = 0x1;

using SetProcessMitigationPolicyFn = BOOL(WINAPI*)(int, PVOID, SIZE_T);

}  // namespace

RedirectionTrust TurnOnRedirectionTrust() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Windows 8 and later; the lookup's generic FARPROC becomes its real type.
  const auto setPolicy = kernel != nullptr ? reinterpret_cast<SetProcessMitigationPolicyFn>(reinterpret_cast<void*>(
                                                 GetProcAddress(kernel, "SetProcessMitigationPolicy")))
                                           : nullptr;
  if (setPolicy == nullptr) return RedirectionTrust::kNotOffered;
  DWORD flags = kEnforceRedirectionTrust;
  if (setPolicy(kProcessRedirectionTrustPolicy, &flags, sizeof flags)) return RedirectionTrust::kOn;
  // Windows before the policy knows no such number.
  return GetLastError() == ERROR_INVALID_PARAMETER ? RedirectionTrust::kNotOffered : RedirectionTrust::kRefused;
}

const char* DescribeRedirectionTrust(RedirectionTrust trust) {
  switch (trust) {
    case RedirectionTrust::kOn:
      return "on";
    case RedirectionTrust::kNotOffered:
      return "not offered by this Windows";
    case RedirectionTrust::kRefused:
      return "refused by Windows";
  }
  return "?";
}
