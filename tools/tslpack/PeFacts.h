#pragma once
// What the package tool needs to know of a Windows program or library, read
// from its headers without Windows: the machine it is built for, whether it
// is PE32+ (64-bit), and whether it carries an Authenticode signature (a
// certificate table; its validity is osslsigncode's or Windows' to judge).
#include <cstddef>
#include <cstdint>
#include <string>

struct PeFacts {
  std::uint16_t m_nMachine = 0;  // 0x14C i386, 0x8664 x86-64, 0xAA64 ARM64
  bool m_b64Bit = false;         // PE32+ optional header
  bool m_bSigned = false;        // a certificate table inside the file
  std::uint32_t m_nTableOffset = 0, m_nTableSize = 0;  // where it is, when signed
};

// False for bytes that hold no whole PE header; every offset is checked.
// `fileSize` is the whole file's, of which `bytes` may be the start.
bool ReadPeFacts(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize, PeFacts& facts);

// The same for a file; false also when it cannot be read.
bool ReadPeFacts(const std::string& path, PeFacts& facts);

// "x86", "x64" or "arm64", as winget names architectures; empty for others.
std::string ArchitectureName(std::uint16_t machine);
