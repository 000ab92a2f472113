#pragma once
// `tslpack sfx`: one file to ship, the self-extracting stub followed by the
// setup folder as an MSZIP cabinet (layout in sfx/PackageLayout.h).
#include <cstdint>
#include <string>
#include <vector>

struct SfxFigures {
  std::uint64_t m_stubBytes = 0;
  std::uint64_t m_cabinetBytes = 0;
  std::uint64_t m_packageBytes = 0;
  std::uint64_t m_unpackedBytes = 0;  // the files of the setup folder
  int m_files = 0;
};

// The files of a setup folder as the cabinet names them: relative, "\"
// between parts, sorted.
std::vector<std::string> ListSetupFiles(const std::string& setupFolder);

// Packs `setupFolder` with libgcab (MSZIP). An empty result means done;
// otherwise what failed.
std::string WriteCabinet(const std::string& setupFolder, std::vector<std::uint8_t>* cabinet, SfxFigures* figures);

// The stub (an unsigned PE file with nothing after its image), the record
// and the cabinet, written to `packagePath`.
std::string WriteSfxPackage(const std::string& stubPath, const std::vector<std::uint8_t>& cabinet,
                            const std::string& packagePath, SfxFigures* figures);
