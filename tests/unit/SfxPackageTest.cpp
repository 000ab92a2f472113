// The package's layout, written by tslpack and read by the stub: the
// record after the stub's image, found again after a signature has been
// appended, and every damaged or cut form told apart.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sfx/PackageLayout.h"
#include "tests/support/ScratchFolder.h"
#include "tools/tslpack/SfxPackage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& bytes, size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A PE32 file's headers with two sections; its image ends at 0x5ff
// (headers 0x200, sections at 0x200 and 0x400, the second 0x1ff long).
Bytes MakeStub(bool withCertificate = false) {
  Bytes stub(0x5ff, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  Put(stub, 0x3c, 0x80, 4);
  std::memcpy(&stub[0x80], "PE\0\0", 4);
  Put(stub, 0x80 + 6, 2, 2);       // sections
  Put(stub, 0x80 + 20, 0xe0, 2);   // optional header size
  const size_t optional = 0x80 + 24;
  Put(stub, optional, 0x10b, 2);
  Put(stub, optional + 60, 0x200, 4);  // size of headers
  if (withCertificate) {
    Put(stub, optional + 96 + 32, 0x600, 4);
    Put(stub, optional + 96 + 36, 0x10, 4);
  }
  const size_t sections = optional + 0xe0;
  Put(stub, sections + 16, 0x200, 4);
  Put(stub, sections + 20, 0x200, 4);
  Put(stub, sections + 40 + 16, 0x1ff, 4);
  Put(stub, sections + 40 + 20, 0x400, 4);
  return stub;
}

Bytes Sha256(const Bytes& data) {
  Bytes digest(32);
  gsize size = digest.size();
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, data.data(), static_cast<gssize>(data.size()));
  g_checksum_get_digest(checksum, digest.data(), &size);
  g_checksum_free(checksum);
  return digest;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A package as tslpack writes it, from the synthetic stub and a payload
// stand-in.
Bytes MakePackage(const Bytes& cabinet) {
  Bytes package = MakeStub();
  std::uint8_t digest[kSha256Size];
  const Bytes hash = Sha256(cabinet);
  std::memcpy(digest, hash.data(), sizeof digest);
  std::uint8_t record[kSfxRecordSize];
  WriteSfxRecord(record, cabinet.size(), digest);
  package.resize(SfxRecordOffset(package.size()), 0);
  package.insert(package.end(), record, record + sizeof record);
  package.insert(package.end(), cabinet.begin(), cabinet.end());
  return package;
}

TEST(SfxLayoutTest, ImageEndIsTheEndOfTheLastSectionAndTheCertificateIsSeen) {
  const Bytes stub = MakeStub();
  const PeImageFacts facts = ReadPeImageFacts(stub.data(), stub.size());
  ASSERT_TRUE(facts.m_bValid);
  EXPECT_EQ(0x5ffu, facts.m_imageEnd);
  EXPECT_FALSE(facts.m_bHasCertificate);
  const Bytes signedStub = MakeStub(true);
  EXPECT_TRUE(ReadPeImageFacts(signedStub.data(), signedStub.size()).m_bHasCertificate);
  // An unstripped build keeps its symbol table after the sections.
  Bytes unstripped = stub;
  Put(unstripped, 0x80 + 12, 0x5ff, 4);
  Put(unstripped, 0x80 + 16, 1, 4);
  unstripped.resize(0x5ff + 18 + 7, 0);
  Put(unstripped, 0x5ff + 18, 7, 4);
  EXPECT_EQ(0x5ffu + 18 + 7, ReadPeImageFacts(unstripped.data(), unstripped.size()).m_imageEnd);
  EXPECT_FALSE(ReadPeImageFacts(unstripped.data(), unstripped.size() - 1).m_bValid);
  // Headers that name more than the file holds are no PE file.
  EXPECT_FALSE(ReadPeImageFacts(stub.data(), 0x500).m_bValid);
  EXPECT_FALSE(ReadPeImageFacts(stub.data(), 0x100).m_bValid);
}

TEST(SfxLayoutTest, ThePayloadIsFoundWhereverTheFileEnds) {
  const Bytes cabinet = {'T', 's', 'l', 'y', 1, 2, 3, 4, 5};
  const Bytes package = MakePackage(cabinet);
  const Bytes signedPackage = [&] {
    Bytes bytes = package;
    // What a signature adds: padding and a certificate table at the end.
    bytes.resize(bytes.size() + 7 + 1500, 0x30);
    return bytes;
  }();
  for (const Bytes* file : {&package, &signedPackage}) {
    SfxLocation location;
    ASSERT_EQ(SfxLayoutStatus::kFound, LocateSfxPayload(file->data(), file->size(), &location));
    EXPECT_EQ(0x600u, location.m_recordOffset);
    EXPECT_EQ(0x600u + kSfxRecordSize, location.m_payloadOffset);
    EXPECT_EQ(cabinet.size(), location.m_payloadSize);
    EXPECT_EQ(Sha256(cabinet), Bytes(location.m_sha256, location.m_sha256 + kSha256Size));
    EXPECT_EQ(cabinet, Bytes(file->begin() + static_cast<long>(location.m_payloadOffset),
                             file->begin() + static_cast<long>(location.m_payloadOffset + location.m_payloadSize)));
  }
}

TEST(SfxLayoutTest, DamagedAndCutPackagesAreToldApart) {
  const Bytes cabinet(100, 0x5a);
  const Bytes package = MakePackage(cabinet);
  struct Case {
    const char* what;
    size_t keep;         // bytes kept from the start
    long flip;           // a byte changed, or -1
    SfxLayoutStatus expected;
  };
  const Case cases[] = {
      {"whole", package.size(), -1, SfxLayoutStatus::kFound},
      {"cut in the payload", package.size() - 1, -1, SfxLayoutStatus::kCut},
      {"cut in the record", 0x600 + 20, -1, SfxLayoutStatus::kCut},
      {"cut after the image", 0x600, -1, SfxLayoutStatus::kCut},
      {"nothing after the image", 0x5ff, -1, SfxLayoutStatus::kNoRecord},
      {"cut in the image", 0x500, -1, SfxLayoutStatus::kNotPortableExecutable},
      {"magic changed", package.size(), 0x600 + 3, SfxLayoutStatus::kNoRecord},
      {"size grown past the end", package.size(), 0x600 + 9, SfxLayoutStatus::kCut},
      {"not MZ", package.size(), 0, SfxLayoutStatus::kNotPortableExecutable},
  };
  for (const Case& c : cases) {
    Bytes file(package.begin(), package.begin() + static_cast<long>(c.keep));
    if (c.flip >= 0) file[static_cast<size_t>(c.flip)] ^= 0x40;
    SfxLocation location;
    EXPECT_EQ(c.expected, LocateSfxPayload(file.data(), file.size(), &location)) << c.what;
  }
}

TEST(SfxPackageTest, ThePackageIsTheStubTheRecordAndThePayload) {
  CScratchFolder temp;
  ASSERT_TRUE(temp.IsValid());
  const Bytes payload = {'T', 's', 'l', 'y', 'P', 'a', 'y', '1', 9, 8, 7};
  SfxFigures figures;
  const std::string stubPath = temp.Path() + "/sfx.exe";
  const std::string packagePath = temp.Path() + "/package.exe";
  WriteBytes(stubPath, MakeStub());
  ASSERT_EQ("", WriteSfxPackage(stubPath, payload, packagePath, &figures));
  const Bytes package = ReadBytes(packagePath);
  EXPECT_EQ(0u, package.size() % 8);
  EXPECT_EQ(package.size(), figures.m_packageBytes);
  EXPECT_EQ(MakeStub().size(), figures.m_stubBytes);
  SfxLocation location;
  ASSERT_EQ(SfxLayoutStatus::kFound, LocateSfxPayload(package.data(), package.size(), &location));
  EXPECT_EQ(payload, Bytes(package.begin() + static_cast<long>(location.m_payloadOffset),
                           package.begin() + static_cast<long>(location.m_payloadOffset + payload.size())));
  EXPECT_EQ(Sha256(payload), Bytes(location.m_sha256, location.m_sha256 + kSha256Size));

  // A stub that is signed, or that already carries something after its
  // image, would hide the record.
  WriteBytes(stubPath, MakeStub(true));
  EXPECT_NE("", WriteSfxPackage(stubPath, payload, packagePath, &figures));
  Bytes longer = MakeStub();
  longer.push_back(0);
  WriteBytes(stubPath, longer);
  EXPECT_NE("", WriteSfxPackage(stubPath, payload, packagePath, &figures));
}

}  // namespace
