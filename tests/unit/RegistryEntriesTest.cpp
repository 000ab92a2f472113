#include "core/RegistryEntries.h"

#include <gtest/gtest.h>

#include <string>

TEST(RegistryEntriesTest, TableInWritingOrder) {
  CSetupSettings settings;
  settings.m_strInstallDir = "C:\\Apps\\Tessaly 6";
  settings.m_nVerMajor = 6;
  settings.m_nVerMinor = 2;
  settings.m_nVerBuild = 1;
  settings.m_nVerRevision = 3;
  const std::vector<RegistryEntry> entries = ListRegistryEntries(settings, "Tessaly 6", 2049);

  const std::string product = "SOFTWARE\\Corvantis\\Tessaly 6";
  const std::string appPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe";
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6";
  struct Expected {
    std::string key;
    const char* name;
    const char* data;
  };
  const Expected expected[] = {
      {product, "AllUsers", "A"},
      {product, "Path", "C:\\Apps\\Tessaly 6"},
      {appPath, nullptr, "C:\\Apps\\Tessaly 6\\TslyCap6.exe"},
      {uninstall, "Contact", "Support"},
      {uninstall, "DisplayName", "Tessaly 6"},
      {uninstall, "DisplayVersion", "6.02.01"},
      {uninstall, "Publisher", "Corvantis Technology LLC"},
      {uninstall, "UninstallString", "\"C:\\Apps\\Tessaly 6\\TslUnInst.exe\""},
      {uninstall, "URLInfoAbout", "http://www.corvantis.com"},
      {uninstall, "QuietUninstallString", "\"C:\\Apps\\Tessaly 6\\TslUnInst.exe\" -quiet"},
      {uninstall, "InstallLocation", "C:\\Apps\\Tessaly 6"},
      {uninstall, "DisplayIcon", "\"C:\\Apps\\Tessaly 6\\TslyCap6.exe\""},
      {uninstall, "EstimatedSize", "3"},
      {uninstall, "VersionMajor", "6"},
      {uninstall, "VersionMinor", "2"},
  };
  ASSERT_EQ(std::size(expected), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(expected[i].key, entries[i].key) << i;
    EXPECT_EQ(std::string(expected[i].name ? expected[i].name : "<default>"),
              std::string(entries[i].valueName ? entries[i].valueName : "<default>"))
        << i;
    EXPECT_EQ(std::string(expected[i].data), entries[i].data.Str()) << i;
    // Windows reads the size and the version parts as DWORDs only;
    // everything else is text.
    const std::string name = expected[i].name ? expected[i].name : "";
    const bool number = name == "EstimatedSize" || name == "VersionMajor" || name == "VersionMinor";
    EXPECT_EQ(number, entries[i].isNumber) << i;
    if (number) {
      EXPECT_EQ(std::stoul(expected[i].data), entries[i].number) << i;
    }
  }
}

// The numbers are the parts that DisplayVersion shows, not the file's
// fourth part, and a minor part shown with a leading zero is its value.
TEST(RegistryEntriesTest, VersionNumbersAreTheShownParts) {
  CSetupSettings settings;
  settings.m_nVerMajor = 7;
  settings.m_nVerMinor = 5;
  settings.m_nVerBuild = 9;
  settings.m_nVerRevision = 4;
  unsigned long major = 99, minor = 99;
  std::string shown;
  for (const RegistryEntry& entry : ListRegistryEntries(settings, "x")) {
    const std::string name = entry.valueName ? entry.valueName : "";
    if (name == "VersionMajor") major = entry.number;
    if (name == "VersionMinor") minor = entry.number;
    if (name == "DisplayVersion") shown = entry.data.Str();
  }
  EXPECT_EQ("7.05.09", shown);
  EXPECT_EQ(7ul, major);
  EXPECT_EQ(5ul, minor);
}

TEST(RegistryEntriesTest, EstimatedSizeInWholeKilobytesRoundedUp) {
  struct Case {
    unsigned long long bytes;
    unsigned long kb;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {10ull * 1024 * 1024, 10240},
                        {0xFFFFFFFFull * 1024, 0xFFFFFFFFul}, {0xFFFFFFFFull * 1024 + 1, 0xFFFFFFFFul}};
  for (const Case& c : cases) EXPECT_EQ(c.kb, GetEstimatedSizeKb(c.bytes)) << c.bytes;
}

TEST(RegistryEntriesTest, AllUsersMarkFollowsTheFlag) {
  CSetupSettings settings;
  settings.m_bAllUsers = 1;
  EXPECT_EQ(CString("B"), ListRegistryEntries(settings, "x").front().data);
  settings.m_bAllUsers = 0;
  EXPECT_EQ(CString("A"), ListRegistryEntries(settings, "x").front().data);
}
