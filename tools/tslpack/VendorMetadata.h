#pragma once
// The vendor's own facts that `tslpack deploy` writes into winget's
// defaultLocale manifest and intune.json: given as options or in a small
// file of "Field: value" lines with winget's field names, e.g.
//
//     License: Proprietary, see the licence agreement
//     LicenseUrl: https://www.corvantis.com/tessaly/licence
//     PublisherUrl: https://www.corvantis.com/
//     PublisherSupportUrl: https://www.corvantis.com/support
//
// Defaults stand only where they are true of every package: the publisher
// and product name that the uninstall entry shows, and what Tessaly 6 is.
// The licence has none: only the vendor knows it.
#include <string>
#include <vector>

struct VendorMetadata {
  std::string m_strPublisher = "Corvantis Technology LLC";  // as the uninstall entry's Publisher
  std::string m_strPackageName = "Tessaly 6";               // as its DisplayName
  std::string m_strShortDescription = "Screen-capture tool";
  std::string m_strLicense, m_strLicenseUrl, m_strDescription, m_strPublisherUrl, m_strSupportUrl,
      m_strPrivacyUrl, m_strCopyright, m_strAuthor;
};

// The option names (--license, ...) and file fields (License, ...), in the
// order the manifest writes them.
struct VendorField {
  const char* m_pszField;   // winget's name, used in the file
  const char* m_pszOption;  // the command line's
  std::string VendorMetadata::*m_pMember;
  size_t m_nMin, m_nMax;
  bool m_bUrl;
  bool m_bRequired;  // winget's manifest cannot do without it
};
const std::vector<VendorField>& ListVendorFields();

// Sets the field named by a file's field or an option; empty when done,
// otherwise why not (no such field).
std::string SetVendorField(VendorMetadata& metadata, const std::string& name, const std::string& value);

// Reads a file of "Field: value" lines (blank lines and "#" comments
// passed over). Empty when done; otherwise the line and what is wrong.
std::string ReadVendorMetadataFile(const std::string& path, VendorMetadata& metadata);

// Empty when winget's manifest can carry every field (the licence given,
// each length in winget's bounds, each address an http:// or https:// one
// without blanks); otherwise what is wrong.
std::string CheckVendorMetadata(const VendorMetadata& metadata);
