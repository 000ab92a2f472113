#pragma once
// `tslpack sfx`: one file to ship, the self-extracting stub followed by the
// setup folder as an MSZIP cabinet (layout in sfx/PackageLayout.h), and
// `tslpack sign`: its Authenticode signature through osslsigncode.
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

struct SigningOptions {
  std::string m_strCertificate;  // a .pfx/.p12, or a PEM certificate (chain)
  std::string m_strKey;          // the PEM key beside a PEM certificate; empty: in the certificate's file
  std::string m_strPassword;     // of the .pfx or the key
  std::string m_strTimestampUrl; // an RFC 3161 server; empty: no time stamp
};

// The osslsigncode arguments that sign `input` into `output`.
std::vector<std::string> SigningArguments(const SigningOptions& options, const std::string& input,
                                          const std::string& output);

// Signs `file` in place. An empty result means done.
std::string SignFile(const std::string& file, const SigningOptions& options);
