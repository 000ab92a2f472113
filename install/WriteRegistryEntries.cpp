#include "install/WriteRegistryEntries.h"

#include <windows.h>

#include "core/Registration.h"
#include "core/Registry.h"
#include "core/RegistryEntries.h"
#include "core/SetupLog.h"
#include "framework/ResourceString.h"
#include "res/resource.h"

void WriteRegistryEntries(const CSetupSettings& settings, unsigned long long placedBytes) {
  const CString displayName = LoadStringInto(IDS_PRODUCT_NAME, 256);
  const HKEY root = GetOwnRegistrationRoot();
  for (const RegistryEntry& entry : ListRegistryEntries(settings, displayName, placedBytes)) {
    const CString subject =
        CString(NameRegistryRoot(root)) + "\\" + entry.key + "\\" + (entry.valueName ? entry.valueName : "(default)");
    const LONG result = entry.isNumber ? WriteRegistryNumber(root, entry.key, entry.valueName, entry.number)
                                       : WriteRegistryText(root, entry.key, entry.valueName, entry.data);
    if (result == ERROR_SUCCESS)
      LogFormat("Registry value written: %s = %s", subject.GetString(), entry.data.GetString());
    else
      ReportFailure("write registry value", subject, static_cast<unsigned long>(result));
  }
}
