#pragma once
// The file version of a Windows program, read from its version resource
// without Windows: the fixed part of the first RT_VERSION resource, the
// numbers that GetFileVersionInfo and VerQueryValue("\") give the setup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Version.h"

// False when the bytes hold no whole PE image with a version resource; every
// offset the file gives is checked against its size.
bool ReadPeFileVersion(const std::uint8_t* bytes, std::size_t size, CVersion& version);

// The same for a file; false also when it cannot be read.
bool ReadPeFileVersion(const std::string& path, CVersion& version);
