#pragma once
// `tslpack sfx`: one file to ship, the self-extracting stub followed by the
// record and the payload (sfx/PackageLayout.h, sfx/PayloadFormat.h).
#include <cstdint>
#include <string>
#include <vector>

struct SfxFigures {
  std::uint64_t m_stubBytes = 0;
  std::uint64_t m_packageBytes = 0;
};

// The stub (an unsigned PE file with nothing after its image), the record
// and the payload, written to `packagePath`.
std::string WriteSfxPackage(const std::string& stubPath, const std::vector<std::uint8_t>& payload,
                            const std::string& packagePath, SfxFigures* figures);
