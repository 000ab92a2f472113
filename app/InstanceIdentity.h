#pragma once
// Whether a listed process is a running instance: the application or this
// program, whatever file name it runs under. A list entry outlives a process
// that was terminated or crashed, and Windows gives its id to the next
// process; that one may be any program, another vendor's "setup.exe"
// included. What tells ours apart is the version record of the image: the
// company and product names that both carry.
#include <vector>

#include "core/VersionNames.h"
#include "framework/String.h"

// `languages` holds the names of each language of the image's version
// record; none when it has no record.
bool IsInstanceVersion(const std::vector<CVersionNames>& languages);

// A device path ("\Device\HarddiskVolume2\x\a.exe", what Windows XP gives
// for a process image) as a drive path, given a drive ("C:") and the device
// it stands for ("\Device\HarddiskVolume2"); empty when the path does not
// lie on that device.
CString DevicePathOnDrive(const CString& devicePath, const CString& drive, const CString& device);
