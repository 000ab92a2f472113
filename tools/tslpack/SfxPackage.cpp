#include "tools/tslpack/SfxPackage.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sfx/PackageLayout.h"

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::string WriteSfxPackage(const std::string& stubPath, const std::vector<std::uint8_t>& payload,
                            const std::string& packagePath, SfxFigures* figures) {
  std::vector<std::uint8_t> package;
  if (!ReadWhole(stubPath, &package)) return stubPath + ": cannot read the stub";
  const PeImageFacts facts = ReadPeImageFacts(package.data(), package.size());
  if (!facts.m_bValid) return stubPath + ": not a PE file";
  // A signed stub, or one with data after its image, would hide the record.
  if (facts.m_bHasCertificate || facts.m_imageEnd != package.size())
    return stubPath + ": the stub must be unsigned and end with its image";
  figures->m_stubBytes = package.size();

  std::uint8_t digest[kSha256Size];
  gsize digestSize = sizeof digest;
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, payload.data(), static_cast<gssize>(payload.size()));
  g_checksum_get_digest(checksum, digest, &digestSize);
  g_checksum_free(checksum);

  std::uint8_t record[kSfxRecordSize];
  WriteSfxRecord(record, payload.size(), digest);
  package.resize(SfxRecordOffset(package.size()), 0);
  package.insert(package.end(), record, record + sizeof record);
  package.insert(package.end(), payload.begin(), payload.end());
  // Authenticode wants the signed file's length a multiple of 8.
  package.resize(SfxRecordOffset(package.size()), 0);
  figures->m_packageBytes = package.size();

  const std::string temporary = packagePath + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    if (!out.flush()) return packagePath + ": cannot write";
  }
  std::error_code error;
  fs::permissions(temporary, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, error);
  fs::rename(temporary, packagePath, error);
  if (error) return packagePath + ": " + error.message();
  return std::string();
}
