#include "tools/tslpack/SignerKey.h"

#include <fstream>
#include <vector>

#include "tools/tslpack/PeFacts.h"

namespace {

constexpr std::uint8_t kSequence = 0x30, kSet = 0x31, kOid = 0x06, kContext0 = 0xA0;
constexpr std::size_t kWinCertificateHeader = 8;  // dwLength, wRevision, wCertificateType

// One DER element inside [m_nAt, m_nEnd): its tag and where its content lies.
class CDerReader {
 public:
  CDerReader(const std::uint8_t* bytes, std::size_t begin, std::size_t end) : m_pBytes(bytes), m_nAt(begin), m_nEnd(end) {}

  // The next element; false at the end or when it does not fit.
  bool Next(std::uint8_t& tag, CDerReader& content) {
    if (m_nAt + 2 > m_nEnd) return false;
    tag = m_pBytes[m_nAt];
    std::size_t length = m_pBytes[m_nAt + 1], at = m_nAt + 2;
    if (length & 0x80) {
      const std::size_t count = length & 0x7F;
      // DER never uses the indefinite form; four bytes are more than a file.
      if (count == 0 || count > 4 || at + count > m_nEnd) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | m_pBytes[at + i];
      at += count;
    }
    if (length > m_nEnd - at) return false;
    content = CDerReader(m_pBytes, at, at + length);
    m_nAt = at + length;
    return true;
  }

  // The next element, which must carry `tag`.
  bool Expect(std::uint8_t tag, CDerReader& content) {
    std::uint8_t found = 0;
    return Next(found, content) && found == tag;
  }

  bool StartsWith(const std::vector<std::uint8_t>& prefix) const {
    if (m_nEnd - m_nAt < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (m_pBytes[m_nAt + i] != prefix[i]) return false;
    return true;
  }

 private:
  const std::uint8_t* m_pBytes;
  std::size_t m_nAt, m_nEnd;
};

// PKCS#1 (1.2.840.113549.1.1.*): rsaEncryption, sha256WithRSAEncryption,
// RSASSA-PSS. ANSI X9.62 (1.2.840.10045.*): ecPublicKey, ecdsa-with-SHA*.
const std::vector<std::uint8_t> kPkcs1 = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01};
const std::vector<std::uint8_t> kX962 = {0x2A, 0x86, 0x48, 0xCE, 0x3D};

}  // namespace

SignerKey ReadSignerKey(const std::uint8_t* der, std::size_t size) {
  if (der == nullptr) return SignerKey::kNone;
  const CDerReader none(der, 0, 0);
  CDerReader file(der, 0, size), contentInfo = none, element = none, explicitContent = none, signedData = none,
                                 signerInfos = none, signerInfo = none, oid = none;
  if (!file.Expect(kSequence, contentInfo) || !contentInfo.Expect(kOid, element) ||
      !contentInfo.Expect(kContext0, explicitContent) || !explicitContent.Expect(kSequence, signedData))
    return SignerKey::kNone;
  // version, the digestAlgorithms SET, encapContentInfo, [0] certificates,
  // [1] crls, then the SignerInfos SET: the last SET of them.
  std::uint8_t tag = 0;
  bool found = false;
  while (signedData.Next(tag, element))
    if (tag == kSet) {
      signerInfos = element;
      found = true;
    }
  if (!found || !signerInfos.Expect(kSequence, signerInfo)) return SignerKey::kNone;
  // version, sid, digestAlgorithm, [0] signedAttrs, signatureAlgorithm.
  CDerReader algorithm = none;
  if (!signerInfo.Next(tag, element) || !signerInfo.Next(tag, element) || !signerInfo.Expect(kSequence, element) ||
      !signerInfo.Next(tag, algorithm))
    return SignerKey::kNone;
  if (tag == kContext0 && !signerInfo.Next(tag, algorithm)) return SignerKey::kNone;
  if (tag != kSequence || !algorithm.Expect(kOid, oid)) return SignerKey::kNone;
  if (oid.StartsWith(kPkcs1)) return SignerKey::kRsa;
  if (oid.StartsWith(kX962)) return SignerKey::kEcdsa;
  return SignerKey::kOther;
}

SignerKey ReadFileSignerKey(const std::string& path) {
  PeFacts facts;
  if (!ReadPeFacts(path, facts) || !facts.m_bSigned || facts.m_nTableSize <= kWinCertificateHeader)
    return SignerKey::kNone;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> table(facts.m_nTableSize);
  in.seekg(facts.m_nTableOffset);
  if (!in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size())))
    return SignerKey::kNone;
  return ReadSignerKey(table.data() + kWinCertificateHeader, table.size() - kWinCertificateHeader);
}

std::string SignerKeyWarning(const std::string& path) {
  const SignerKey key = ReadFileSignerKey(path);
  if (key == SignerKey::kNone || key == SignerKey::kRsa) return std::string();
  return path + ": signed with " + (key == SignerKey::kEcdsa ? "an ECDSA (elliptic-curve)" : "a non-RSA") +
         " key; Smart App Control accepts signatures made with RSA keys only and blocks this file where it is on: "
         "sign with an RSA key";
}
