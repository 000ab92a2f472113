#pragma once
// `tslpack sign`: an Authenticode signature through osslsigncode, with a key
// in a file or on a PKCS#11 token, or through any other signer's command.
// The password or PIN never stands on a command line, where every local
// user can read it from the process list: it reaches osslsigncode through
// a pipe ("-readpass -").
#include <string>
#include <vector>

// Debian's osslsigncode, at a fixed place: never the first one on PATH.
inline constexpr char kOsslsigncodePath[] = "/usr/bin/osslsigncode";
// The password's variable, which no program that signing starts inherits.
inline constexpr char kSignPasswordVariable[] = "TSL_SIGN_PASS";

struct SigningOptions {
  std::string m_strCertificate;   // a .pfx/.p12, or a PEM certificate (chain); with a token, empty: the token's
  std::string m_strKey;           // the PEM key beside a PEM certificate, or the key's PKCS#11 URI on a token
  std::string m_strPkcs11Module;  // the token's PKCS#11 library; empty: the key is in a file
  std::string m_strPassword;      // of the .pfx or the key, or the token's PIN; handed over through a pipe
  std::string m_strTimestampUrl;  // an RFC 3161 server; empty: no time stamp
  std::string m_strSignCommand;   // another signer's command line with {file}; run without a shell
};

// Empty when the options name one way to sign; otherwise what is wrong.
std::string CheckSigningOptions(const SigningOptions& options);

// The osslsigncode arguments, program first, that sign `input` into `output`.
std::vector<std::string> SigningArguments(const SigningOptions& options, const std::string& input,
                                          const std::string& output);

// The words of a signer's command line: split at blanks, a part in double
// quotes kept whole, every "{file}" replaced by `file`. Empty when a quote is
// not closed or no word names {file}.
std::vector<std::string> SignCommandArguments(const std::string& command, const std::string& file);

// Signs `file` in place through `signer` (osslsigncode; the tests give a
// stand-in), or through the signer's command, which must name its program
// by its full path. Each is given the file's absolute path and an
// environment without the password. An empty result means done.
std::string SignFile(const std::string& file, const SigningOptions& options,
                     const std::string& signer = kOsslsigncodePath);
