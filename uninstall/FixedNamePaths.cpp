#include "uninstall/FixedNamePaths.h"

#include <cstring>

#include "core/ProductNames.h"

namespace {

const char* const kFixedName = kProductFolderName;
const char* const kOwnershipMark = kMainProgramName;

bool JoinWithinValueBuffer(const char* folder, const char* suffix, CString& path) {
  const char* base = folder != nullptr ? folder : "";
  const size_t length = std::strlen(base) + 1 + std::strlen(kFixedName) + std::strlen(suffix);
  if (length >= static_cast<size_t>(kShellValueBufferSize)) return false;
  path = CString(base) + "\\" + kFixedName + suffix;
  return true;
}

}  // namespace

bool ComposeFixedNameLink(const char* folder, CString& linkPath) {
  return JoinWithinValueBuffer(folder, ".lnk", linkPath);
}

bool ComposeFixedNameGroup(const char* folder, CString& groupPath) {
  return JoinWithinValueBuffer(folder, "\\", groupPath);
}

bool CarriesOwnershipMark(const char* associationValue) {
  return associationValue != nullptr && std::strstr(associationValue, kOwnershipMark) != nullptr;
}
