#include "app/InstanceIdentity.h"

#include "core/Vendor.h"

namespace {

// The self-extracting package's stub carries the same names. It never joins
// the list, but it is setup's parent: one that inherited a stale entry's id
// must not be ended under setup.
const char kPackageStubFile[] = "sfx.exe";

bool IsInstanceLanguage(const CVersionNames& names) {
  return names.m_strCompany == kCompanyName && names.m_strProduct == kProductName &&
         names.m_strOriginalFile.CompareNoCase(kPackageStubFile) != 0;
}

}  // namespace

bool IsInstanceVersion(const std::vector<CVersionNames>& languages) {
  for (const CVersionNames& names : languages)
    if (IsInstanceLanguage(names)) return true;
  return false;
}

CString DevicePathOnDrive(const CString& devicePath, const CString& drive, const CString& device) {
  const int length = device.GetLength();
  if (length == 0 || devicePath.GetLength() <= length) return CString();
  // "\Device\HarddiskVolume1" is no prefix of a path on "...Volume10".
  if (devicePath.GetAt(length) != '\\' || devicePath.Left(length).CompareNoCase(device) != 0) return CString();
  return drive + devicePath.Mid(length);
}
