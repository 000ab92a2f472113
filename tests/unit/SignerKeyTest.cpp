#include "tools/tslpack/SignerKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// DER of one element: tag, length (short or long form), content.
std::string Der(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  if (content.size() < 0x80) {
    out += static_cast<char>(content.size());
  } else {
    out += static_cast<char>(0x82);
    out += static_cast<char>(content.size() >> 8);
    out += static_cast<char>(content.size() & 0xFF);
  }
  return out + content;
}

std::string Oid(const std::string& bytes) { return Der(0x06, bytes); }

const std::string kSignedData = "\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02";
const std::string kSha256 = "\x60\x86\x48\x01\x65\x03\x04\x02\x01";
const std::string kRsaEncryption = "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01";
const std::string kSha256WithRsa = "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x0B";
const std::string kEcdsaWithSha256 = "\x2A\x86\x48\xCE\x3D\x04\x03\x02";
const std::string kEd25519 = "\x2B\x65\x70";

// A PKCS#7 SignedData as Authenticode signers write it: certificates
// ([0], holding SEQUENCEs and an algorithm OID of their own that must not
// be taken for the signer's), then one SignerInfo.
std::string Signature(const std::string& algorithm, bool signedAttributes, bool keyIdentifier) {
  const std::string digestAlgorithm = Der(0x30, Oid(kSha256));
  const std::string certificate = Der(0x30, Der(0x30, Oid(kEcdsaWithSha256)) + std::string(200, 'c'));
  const std::string sid = keyIdentifier ? Der(0x80, "key-id") : Der(0x30, Der(0x30, "issuer") + Der(0x02, "\x01"));
  const std::string signerInfo =
      Der(0x30, Der(0x02, "\x01") + sid + digestAlgorithm + (signedAttributes ? Der(0xA0, Der(0x30, "attr")) : "") +
                    Der(0x30, Oid(algorithm) + Der(0x05, "")) + Der(0x04, std::string(64, 's')));
  const std::string signedData = Der(0x30, Der(0x02, "\x01") + Der(0x31, digestAlgorithm) +
                                               Der(0x30, Oid("\x2B\x06\x01\x04\x01\x82\x37\x02\x01\x04")) +
                                               Der(0xA0, certificate) + Der(0x31, signerInfo));
  return Der(0x30, Oid(kSignedData) + Der(0xA0, signedData));
}

SignerKey Read(const std::string& der) {
  return ReadSignerKey(reinterpret_cast<const std::uint8_t*>(der.data()), der.size());
}

TEST(SignerKeyTest, TheSignersAlgorithmDecides) {
  struct Case {
    const std::string& algorithm;
    SignerKey key;
  };
  for (const Case c : {Case{kRsaEncryption, SignerKey::kRsa}, Case{kSha256WithRsa, SignerKey::kRsa},
                       Case{kEcdsaWithSha256, SignerKey::kEcdsa}, Case{kEd25519, SignerKey::kOther}})
    for (const bool attributes : {true, false})
      for (const bool keyIdentifier : {true, false})
        EXPECT_EQ(c.key, Read(Signature(c.algorithm, attributes, keyIdentifier)))
            << c.algorithm.size() << attributes << keyIdentifier;
}

// A cut anywhere, or a length past the end, reads as no signature, never
// past the bytes (the sanitizers watch).
TEST(SignerKeyTest, CutOrDamagedSignaturesReadAsNone) {
  const std::string whole = Signature(kRsaEncryption, true, false);
  for (size_t size = 0; size < whole.size(); ++size)
    EXPECT_NE(SignerKey::kRsa, Read(whole.substr(0, size))) << size;
  std::string longer = whole;
  longer[1] = static_cast<char>(0x84);  // a four-byte length far beyond the bytes
  EXPECT_EQ(SignerKey::kNone, Read(longer));
  EXPECT_EQ(SignerKey::kNone, ReadSignerKey(nullptr, 0));
  EXPECT_EQ(SignerKey::kNone, ReadFileSignerKey("/no/such/file.exe"));
  EXPECT_EQ("", SignerKeyWarning("/no/such/file.exe"));
}

}  // namespace
