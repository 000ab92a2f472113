#pragma once
// The kind of key an Authenticode signature was made with, read from the
// signed file: the signature algorithm of the first SignerInfo of the
// PKCS#7 SignedData in the PE certificate table. Smart App Control accepts
// only signatures made with RSA keys.
#include <cstddef>
#include <cstdint>
#include <string>

enum class SignerKey { kNone, kRsa, kEcdsa, kOther };

// From the DER bytes of a PKCS#7 ContentInfo; kNone when they hold no
// SignerInfo whole (every length is checked against the bytes).
SignerKey ReadSignerKey(const std::uint8_t* der, std::size_t size);

// From a signed PE file; kNone when it is not signed or cannot be read.
SignerKey ReadFileSignerKey(const std::string& path);

// The warning for a file just signed: empty for an RSA key or a file whose
// signature cannot be read; otherwise that Smart App Control refuses it.
std::string SignerKeyWarning(const std::string& path);
