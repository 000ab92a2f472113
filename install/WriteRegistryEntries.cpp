#include "install/WriteRegistryEntries.h"

#include <windows.h>

#include "framework/WinApp.h"
#include "install/Registry.h"
#include "install/RegistryEntries.h"
#include "res/resource.h"

void WriteRegistryEntries() {
  char displayName[256] = "";
  LoadStringA(AfxGetResourceHandle(), IDS_PRODUCT_NAME, displayName, sizeof displayName);
  for (const RegistryEntry& entry : ListRegistryEntries(SetupSettings, displayName))
    WriteRegistryString(HKEY_LOCAL_MACHINE, entry.key, entry.valueName, entry.data);
}
