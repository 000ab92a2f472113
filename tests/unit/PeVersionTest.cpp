// The file version that tslpack reads from a program without Windows: the
// fixed part of its version resource, found through the PE headers and the
// resource tree, and every cut or damaged form refused without a read past
// the end.
#include "tools/tslpack/PeVersion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& bytes, size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr size_t kRawData = 0x200;       // the resource section in the file
constexpr std::uint32_t kRva = 0x1000;   // and in memory
constexpr size_t kVersionInfo = 0x58;    // VS_VERSIONINFO inside the section

// A PE file (PE32, or PE32+ when `wide`) whose one section holds a resource
// tree with one RT_VERSION resource of the given file version.
Bytes MakeProgram(std::uint16_t major, std::uint16_t minor, std::uint16_t build, std::uint16_t revision,
                  bool wide = false) {
  Bytes file(kRawData + 0x200, 0);
  file[0] = 'M';
  file[1] = 'Z';
  Put(file, 0x3C, 0x80, 4);
  std::memcpy(&file[0x80], "PE\0\0", 4);
  Put(file, 0x84, wide ? 0x8664 : 0x14C, 2);
  Put(file, 0x86, 1, 2);                          // one section
  const size_t optionalSize = wide ? 0xF0 : 0xE0;
  Put(file, 0x94, static_cast<std::uint32_t>(optionalSize), 2);
  const size_t optional = 0x98;
  Put(file, optional, wide ? 0x20B : 0x10B, 2);
  const size_t directories = optional + (wide ? 112 : 96);
  Put(file, directories - 4, 16, 4);              // data directories
  Put(file, directories + 2 * 8, kRva, 4);        // the resource directory
  Put(file, directories + 2 * 8 + 4, 0x100, 4);
  const size_t section = optional + optionalSize;
  std::memcpy(&file[section], ".rsrc", 5);
  Put(file, section + 8, 0x200, 4);
  Put(file, section + 12, kRva, 4);
  Put(file, section + 16, 0x200, 4);
  Put(file, section + 20, kRawData, 4);

  const size_t r = kRawData;
  Put(file, r + 14, 1, 2);                        // type: one id entry
  Put(file, r + 16, 16, 4);                       // RT_VERSION
  Put(file, r + 20, 0x80000000u | 0x18, 4);
  Put(file, r + 0x18 + 14, 1, 2);                 // name 1
  Put(file, r + 0x28, 1, 4);
  Put(file, r + 0x2C, 0x80000000u | 0x30, 4);
  Put(file, r + 0x30 + 14, 1, 2);                 // language 0x409
  Put(file, r + 0x40, 0x409, 4);
  Put(file, r + 0x44, 0x48, 4);                   // a data entry
  Put(file, r + 0x48, kRva + kVersionInfo, 4);
  Put(file, r + 0x4C, 92, 4);
  const size_t v = r + kVersionInfo;
  Put(file, v, 92, 2);
  Put(file, v + 2, 52, 2);
  const char key[] = "VS_VERSION_INFO";
  for (size_t i = 0; i < sizeof key; ++i) Put(file, v + 6 + 2 * i, static_cast<unsigned char>(key[i]), 2);
  Put(file, v + 40, 0xFEEF04BD, 4);
  Put(file, v + 44, 0x10000, 4);
  Put(file, v + 48, (static_cast<std::uint32_t>(major) << 16) | minor, 4);
  Put(file, v + 52, (static_cast<std::uint32_t>(build) << 16) | revision, 4);
  // The product version differs, so that it cannot be taken for the file's.
  Put(file, v + 56, 0x00090009, 4);
  Put(file, v + 60, 0x00090009, 4);
  return file;
}

TEST(PeVersionTest, TheFileVersionOfTheFixedPart) {
  struct Case {
    std::uint16_t major, minor, build, revision;
    bool wide;
  };
  for (const Case& c : {Case{6, 2, 1, 0, false}, Case{6, 70, 1, 65535, false}, Case{65535, 0, 0, 1, true}}) {
    const Bytes program = MakeProgram(c.major, c.minor, c.build, c.revision, c.wide);
    CVersion version;
    ASSERT_TRUE(ReadPeFileVersion(program.data(), program.size(), version)) << c.major << "." << c.minor;
    EXPECT_EQ(c.major, version.m_nMajor);
    EXPECT_EQ(c.minor, version.m_nMinor);
    EXPECT_EQ(c.build, version.m_nBuild);
    EXPECT_EQ(c.revision, version.m_nRevision);
  }
}

TEST(PeVersionTest, EveryCutOfTheFileBeforeTheVersionIsRefused) {
  const Bytes program = MakeProgram(6, 2, 1, 0);
  // The fixed part's two version words end 16 bytes after its start.
  const size_t needed = kRawData + kVersionInfo + 56;
  for (size_t size = 0; size < needed; ++size) {
    const Bytes cut(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(size));
    CVersion version;
    EXPECT_FALSE(ReadPeFileVersion(cut.data(), cut.size(), version)) << size;
  }
}

TEST(PeVersionTest, DamagedHeadersAndTreesAreRefused) {
  struct Case {
    const char* what;
    size_t at;
    std::uint32_t value;
    int size;
  };
  const Case cases[] = {
      {"no MZ", 0, 'X', 1},
      {"the PE header past the end", 0x3C, 0xFFFFFFF0u, 4},
      {"no PE signature", 0x80, 'N', 1},
      {"an unknown optional header", 0x98, 0x107, 2},
      {"no resource directory", 0x98 + 96 + 16, 0, 4},
      {"too few data directories", 0x98 + 92, 2, 4},
      {"a section past the end of the file", 0x98 + 0xE0 + 20, 0xFFFFFF00u, 4},
      {"the resource tree outside every section", 0x98 + 96 + 16, 0x9000, 4},
      {"no RT_VERSION entry", kRawData + 16, 3, 4},
      {"the type entry leads to data, not a directory", kRawData + 20, 0x18, 4},
      {"a directory past the end", kRawData + 20, 0x80000000u | 0x7FFFFFF0u, 4},
      {"the language entry leads to a directory", kRawData + 0x44, 0x80000000u | 0x48, 4},
      {"the data outside every section", kRawData + 0x48, 0x7FFFFFF0u, 4},
      {"a size past the section", kRawData + 0x4C, 0x10000, 4},
      {"another key", kRawData + kVersionInfo + 6, 'W', 2},
      {"a fixed part too short", kRawData + kVersionInfo + 2, 8, 2},
      {"no fixed-part signature", kRawData + kVersionInfo + 40, 0xFEEF04BC, 4},
  };
  for (const Case& c : cases) {
    Bytes program = MakeProgram(6, 2, 1, 0);
    Put(program, c.at, c.value, c.size);
    CVersion version;
    EXPECT_FALSE(ReadPeFileVersion(program.data(), program.size(), version)) << c.what;
  }
}

}  // namespace
