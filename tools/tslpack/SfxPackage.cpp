#include "tools/tslpack/SfxPackage.h"

#include <gio/gio.h>
#include <libgcab.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sfx/PackageLayout.h"

namespace fs = std::filesystem;

namespace {

// glib's objects, released when the owner goes.
template <class T>
struct GObjectOwner {
  T* m_p = nullptr;
  explicit GObjectOwner(T* p) : m_p(p) {}
  ~GObjectOwner() {
    if (m_p != nullptr) g_object_unref(m_p);
  }
  GObjectOwner(const GObjectOwner&) = delete;
  GObjectOwner& operator=(const GObjectOwner&) = delete;
};

struct ErrorOwner {
  GError* m_p = nullptr;
  ~ErrorOwner() {
    if (m_p != nullptr) g_error_free(m_p);
  }
  std::string Text() const { return m_p != nullptr ? m_p->message : "unknown error"; }
};

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::vector<std::string> ListSetupFiles(const std::string& setupFolder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(setupFolder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string name = it->path().lexically_relative(setupFolder).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string WriteCabinet(const std::string& setupFolder, std::vector<std::uint8_t>* cabinet, SfxFigures* figures) {
  const std::vector<std::string> names = ListSetupFiles(setupFolder);
  if (names.empty()) return setupFolder + ": no files to pack";
  GObjectOwner<GCabCabinet> cab(gcab_cabinet_new());
  GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
  ErrorOwner error;
  for (const std::string& name : names) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path path = fs::path(setupFolder) / relative;
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(path, sizeError);
    if (sizeError) return name + ": " + sizeError.message();
    figures->m_unpackedBytes += size;
    ++figures->m_files;
    GObjectOwner<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectOwner<GCabFile> entry(gcab_file_new_with_file(name.c_str(), file.m_p));
    if (!gcab_folder_add_file(folder, entry.m_p, FALSE, nullptr, &error.m_p)) {
      g_object_unref(folder);
      return name + ": " + error.Text();
    }
  }
  const bool added = gcab_cabinet_add_folder(cab.m_p, folder, &error.m_p);
  g_object_unref(folder);
  if (!added) return "the cabinet: " + error.Text();
  GObjectOwner<GOutputStream> out(g_memory_output_stream_new_resizable());
  if (!gcab_cabinet_write_simple(cab.m_p, out.m_p, nullptr, nullptr, nullptr, &error.m_p) ||
      !g_output_stream_close(out.m_p, nullptr, &error.m_p))
    return "the cabinet: " + error.Text();
  GMemoryOutputStream* memory = G_MEMORY_OUTPUT_STREAM(out.m_p);
  const auto* data = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
  cabinet->assign(data, data + g_memory_output_stream_get_data_size(memory));
  figures->m_cabinetBytes = cabinet->size();
  return std::string();
}

std::string WriteSfxPackage(const std::string& stubPath, const std::vector<std::uint8_t>& cabinet,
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
  g_checksum_update(checksum, cabinet.data(), static_cast<gssize>(cabinet.size()));
  g_checksum_get_digest(checksum, digest, &digestSize);
  g_checksum_free(checksum);

  std::uint8_t record[kSfxRecordSize];
  WriteSfxRecord(record, cabinet.size(), digest);
  package.resize(SfxRecordOffset(package.size()), 0);
  package.insert(package.end(), record, record + sizeof record);
  package.insert(package.end(), cabinet.begin(), cabinet.end());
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
