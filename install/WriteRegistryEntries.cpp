#include "install/WriteRegistryEntries.h"

#include <windows.h>

#include "core/Registry.h"
#include "core/RegistryEntries.h"
#include "framework/WinApp.h"
#include "res/resource.h"

void WriteRegistryEntries(const CSetupSettings& settings) {
  char displayName[256] = "";
  LoadStringA(AfxGetResourceHandle(), IDS_PRODUCT_NAME, displayName, sizeof displayName);
  for (const RegistryEntry& entry : ListRegistryEntries(settings, displayName))
    WriteRegistryString(HKEY_LOCAL_MACHINE, entry.key, entry.valueName, entry.data);
}
