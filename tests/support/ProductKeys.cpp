#include "tests/support/ProductKeys.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/ProductNames.h"
#include "tests/support/Registry32.h"

namespace {

struct KeyPlace {
  HKEY root;
  std::string parent;
  std::string name;
};

std::vector<KeyPlace> PlacesOf(unsigned scope) {
  const std::string software = "SOFTWARE";
  const std::string vendor = std::string(kMakerKey).substr(software.size() + 1);
  std::vector<KeyPlace> places;
  if (scope & kMachineVendorKey) places.push_back({HKEY_LOCAL_MACHINE, software, vendor});
  if (scope & kMachineEntries) {
    places.push_back({HKEY_LOCAL_MACHINE, kAppPathList, kMainProgramName});
    places.push_back({HKEY_LOCAL_MACHINE, kUninstallList, kProductFolderName});
  }
  if (scope & kUserVendorKey) places.push_back({HKEY_CURRENT_USER, software, vendor});
  if (scope & kUserEntries) {
    places.push_back({HKEY_CURRENT_USER, kAppPathList, kMainProgramName});
    places.push_back({HKEY_CURRENT_USER, kUninstallList, kProductFolderName});
  }
  if (scope & kProfileVendorKeys)
    for (const char* profile : {".DEFAULT", "S-1-5-21-0-0-0-1000"})
      places.push_back({HKEY_USERS, std::string(profile) + "\\" + software, vendor});
  if (scope & kDocumentTypeKey) places.push_back({HKEY_CLASSES_ROOT, "", kDocumentType});
  return places;
}

}  // namespace

bool CleanProductKeys(unsigned scope) {
  bool gone = true;
  for (const KeyPlace& place : PlacesOf(scope)) gone &= registry32::DeleteTree(place.root, place.parent, place.name);
  return gone;
}

bool AnyProductKeyLeft(unsigned scope) {
  for (const KeyPlace& place : PlacesOf(scope))
    if (registry32::KeyExists(place.root, place.parent.empty() ? place.name : place.parent + "\\" + place.name))
      return true;
  return false;
}
