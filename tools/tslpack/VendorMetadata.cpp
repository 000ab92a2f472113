/*
 * Fills and checks the vendor's facts through one table that ties each field's two names to its
 * member and its limits. Values from a metadata file and from options both pass through
 * SetVendorField, which stores them unchecked, so a later value replaces an earlier one.
 * CheckVendorMetadata judges the final state and reports the first problem it meets.
 */
#include "tools/tslpack/VendorMetadata.h"

#include <cctype>
#include <fstream>

namespace {

// Text of blanks alone is answered early, since there is no first character to cut from.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsAddress(const std::string& text) {
  std::string scheme = text.substr(0, text.find("://") + 3);
  for (char& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if ((scheme != "http://" && scheme != "https://") || text.size() <= scheme.size()) return false;
  for (unsigned char ch : text)
    if (ch <= 0x20 || ch >= 0x7f) return false;
  return true;
}

}  // namespace

// The numbers are the least and greatest length, then come the address and required flags. A new
// field needs its member and a row here; setting and checking then follow by themselves. The table
// is built once, so the reference stays valid.
const std::vector<VendorField>& ListVendorFields() {
  static const std::vector<VendorField> fields = {
      {"Publisher", "--publisher", &VendorMetadata::m_strPublisher, 2, 256, false, true},
      {"PublisherUrl", "--publisher-url", &VendorMetadata::m_strPublisherUrl, 0, 2048, true, false},
      {"PublisherSupportUrl", "--support-url", &VendorMetadata::m_strSupportUrl, 0, 2048, true, false},
      {"PrivacyUrl", "--privacy-url", &VendorMetadata::m_strPrivacyUrl, 0, 2048, true, false},
      {"Author", "--author", &VendorMetadata::m_strAuthor, 2, 256, false, false},
      {"PackageName", "--package-name", &VendorMetadata::m_strPackageName, 2, 256, false, true},
      {"License", "--license", &VendorMetadata::m_strLicense, 3, 512, false, true},
      {"LicenseUrl", "--license-url", &VendorMetadata::m_strLicenseUrl, 0, 2048, true, false},
      {"Copyright", "--copyright", &VendorMetadata::m_strCopyright, 3, 512, false, false},
      {"ShortDescription", "--short-description", &VendorMetadata::m_strShortDescription, 3, 256, false, true},
      {"Description", "--description", &VendorMetadata::m_strDescription, 3, 10000, false, false},
  };
  return fields;
}

// Names must match exactly, case included: "License" or "--license", but not "license".
std::string SetVendorField(VendorMetadata& metadata, const std::string& name, const std::string& value) {
  for (const VendorField& field : ListVendorFields()) {
    if (name != field.m_pszField && name != field.m_pszOption) continue;
    metadata.*field.m_pMember = value;
    return std::string();
  }
  return "\"" + name + "\" is no field of the vendor's facts";
}

std::string ReadVendorMetadataFile(const std::string& path, VendorMetadata& metadata) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot read";
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank lines and comments are passed over, so the number in a message is the
    // line's place in the file.
    ++number;
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    const size_t colon = text.find(':');
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (colon == std::string::npos) return where + "no \"Field: value\" line";
    // Fields set by earlier lines keep their new values when a later line fails.
    const std::string failure = SetVendorField(metadata, Trimmed(text.substr(0, colon)), Trimmed(text.substr(colon + 1)));
    if (!failure.empty()) return where + failure;
  }
  // getline also stops at the normal end of the file; only bad() tells a read error from that.
  return in.bad() ? path + ": cannot read" : std::string();
}

std::string CheckVendorMetadata(const VendorMetadata& metadata) {
  // Tested ahead of the table so that a missing licence gets this fuller message instead of the
  // general one.
  if (metadata.m_strLicense.empty())
    return "no licence: give it with --license (and --license-url) or as \"License:\" in --metadata; winget's "
           "manifest requires it and only the vendor knows it";
  for (const VendorField& field : ListVendorFields()) {
    const std::string& value = metadata.*field.m_pMember;
    bool bad = false;
    // Control characters, line breaks and tabs among them, spoil a value; bytes from 0x80 up pass,
    // so UTF-8 text is allowed.
    for (unsigned char ch : value) bad = bad || ch < 0x20 || ch == 0x7f;
    if (value.empty() && field.m_bRequired)
      return std::string(field.m_pszField) + " (" + field.m_pszOption + ") may not be empty";
    // An optional field may be left out, so its least length counts only once it has a value: an
    // empty Author passes, "A" fails the minimum of 2.
    if (value.empty()) continue;
    if (bad || value.size() < field.m_nMin || value.size() > field.m_nMax)
      return std::string(field.m_pszField) + " (" + field.m_pszOption + ") must be " + std::to_string(field.m_nMin) +
             " to " + std::to_string(field.m_nMax) + " characters on one line";
    if (field.m_bUrl && !IsAddress(value))
      return std::string(field.m_pszField) + " (" + field.m_pszOption + ") \"" + value +
             "\" is no web address (http:// or https://, no blanks)";
  }
  return std::string();
}
