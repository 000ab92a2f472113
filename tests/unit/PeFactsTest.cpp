#include "tools/tslpack/PeFacts.h"

#include <gtest/gtest.h>

#include "tests/unit/PeImageBytes.h"

namespace {

const std::uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

TEST(PeFactsTest, MachineWidthAndSignatureOfEachKind) {
  struct Case {
    std::uint16_t machine;
    bool pe32Plus, signedFile;
    const char* architecture;
  };
  for (const Case c : {Case{0x14C, false, false, "x86"}, Case{0x14C, false, true, "x86"},
                       Case{0x8664, true, false, "x64"}, Case{0xAA64, true, true, "arm64"}}) {
    const std::string image = PeImageBytes(c.machine, c.pe32Plus, c.signedFile);
    PeFacts facts;
    ASSERT_TRUE(ReadPeFacts(Bytes(image), image.size(), image.size(), facts)) << c.machine;
    EXPECT_EQ(c.machine, facts.m_nMachine);
    EXPECT_EQ(c.pe32Plus, facts.m_b64Bit);
    EXPECT_EQ(c.signedFile, facts.m_bSigned);
    EXPECT_EQ(c.architecture, ArchitectureName(facts.m_nMachine));
  }
  EXPECT_EQ("", ArchitectureName(0x1C0));
}

// A certificate table that the file does not hold whole is no signature; a
// file cut anywhere in its headers is refused, never read past its end.
TEST(PeFactsTest, CutFilesAndTablesPastTheEndAreRefused) {
  const std::string image = PeImageBytes(0x14C, false, true);
  PeFacts facts;
  ASSERT_TRUE(ReadPeFacts(Bytes(image), image.size(), image.size(), facts));
  EXPECT_TRUE(facts.m_bSigned);
  ASSERT_TRUE(ReadPeFacts(Bytes(image), image.size(), image.size() - 1, facts));
  EXPECT_FALSE(facts.m_bSigned);
  const std::size_t headersEnd = 0x40 + 24 + 96;
  for (std::size_t size = 0; size < headersEnd; ++size)
    EXPECT_FALSE(ReadPeFacts(Bytes(image), size, size, facts)) << size;
  std::string noPe = image;
  noPe[0x41] = 'X';
  EXPECT_FALSE(ReadPeFacts(Bytes(noPe), noPe.size(), noPe.size(), facts));
  std::string otherMagic = image;
  otherMagic[0x40 + 24] = 0x07;
  EXPECT_FALSE(ReadPeFacts(Bytes(otherMagic), otherMagic.size(), otherMagic.size(), facts));
  EXPECT_FALSE(ReadPeFacts(nullptr, 0, 0, facts));
  EXPECT_FALSE(ReadPeFacts(std::string("/no/such/file.exe"), facts));
}

}  // namespace
