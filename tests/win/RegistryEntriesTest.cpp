#include "install/WriteRegistryEntries.h"

#include <gtest/gtest.h>

#include "core/SetupSettings.h"
#include "core/Registry.h"
#include "framework/Handles.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"

namespace {

const char kWowSoftware[] = "SOFTWARE\\Wow6432Node\\";

class RegistryEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CleanProductKeys(kInstalledKeys);
  }
  void TearDown() override { CleanProductKeys(kInstalledKeys); }
  static std::string Value(const char* key, const char* name) {
    return registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, (std::string(kWowSoftware) + key).c_str(), name);
  }
  CSetupSettings m_settings;
};

TEST_F(RegistryEntriesTest, EveryValueExactInThe32BitView) {
  m_settings.m_strInstallDir = "C:\\Program Files (x86)\\Tessaly 6";
  m_settings.m_bAllUsers = 1;
  m_settings.m_nVerMajor = 6;
  m_settings.m_nVerMinor = 5;
  m_settings.m_nVerBuild = 0;
  m_settings.m_nVerRevision = 7;
  WriteRegistryEntries(m_settings, 5000);

  const char kUninstall[] = "Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6";
  EXPECT_EQ("B", Value("Corvantis\\Tessaly 6", "AllUsers"));
  EXPECT_EQ("C:\\Program Files (x86)\\Tessaly 6", Value("Corvantis\\Tessaly 6", "Path"));
  EXPECT_EQ("C:\\Program Files (x86)\\Tessaly 6\\TslyCap6.exe",
            Value("Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe", ""));
  EXPECT_EQ("Support", Value(kUninstall, "Contact"));
  EXPECT_EQ("Tessaly 6", Value(kUninstall, "DisplayName"));
  EXPECT_EQ("6.05.00", Value(kUninstall, "DisplayVersion"));
  EXPECT_EQ("Corvantis Technology LLC", Value(kUninstall, "Publisher"));
  EXPECT_EQ("\"C:\\Program Files (x86)\\Tessaly 6\\TslUnInst.exe\"", Value(kUninstall, "UninstallString"));
  EXPECT_EQ("http://www.corvantis.com", Value(kUninstall, "URLInfoAbout"));
  EXPECT_EQ("\"C:\\Program Files (x86)\\Tessaly 6\\TslUnInst.exe\" -quiet", Value(kUninstall, "QuietUninstallString"));
  EXPECT_EQ("C:\\Program Files (x86)\\Tessaly 6", Value(kUninstall, "InstallLocation"));
  EXPECT_EQ("\"C:\\Program Files (x86)\\Tessaly 6\\TslyCap6.exe\"", Value(kUninstall, "DisplayIcon"));
  UniqueRegKey entry;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kWowSoftware) + kUninstall).c_str(), 0,
                                         KEY_READ | KEY_WOW64_64KEY, entry.Receive()));
  // DWORDs, the only type Windows and the App Certification Kit read these from.
  struct Number {
    const char* name;
    DWORD value;
  };
  for (const Number& number : {Number{"EstimatedSize", 5}, Number{"VersionMajor", 6}, Number{"VersionMinor", 5}}) {
    DWORD type = 0, value = 0, bytes = sizeof value;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(entry.Get(), number.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes))
        << number.name;
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type) << number.name;
    EXPECT_EQ(number.value, value) << number.name;
  }
  // Nothing lands in the 64-bit view.
  EXPECT_EQ("<missing>", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6", "Path"));
}

TEST_F(RegistryEntriesTest, ASecondInstallationOverwritesAndKeepsForeignValues) {
  m_settings.m_strInstallDir = "C:\\Old";
  m_settings.m_bAllUsers = 1;
  WriteRegistryEntries(m_settings);
  ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6", "Language", "en"));

  m_settings.m_strInstallDir = "D:\\New";
  m_settings.m_bAllUsers = 0;
  m_settings.m_nVerMajor = 6;
  m_settings.m_nVerMinor = 70;
  m_settings.m_nVerBuild = 1;
  WriteRegistryEntries(m_settings);

  EXPECT_EQ("A", Value("Corvantis\\Tessaly 6", "AllUsers"));
  EXPECT_EQ("D:\\New", Value("Corvantis\\Tessaly 6", "Path"));
  EXPECT_EQ("en", Value("Corvantis\\Tessaly 6", "Language"));
  EXPECT_EQ("6.70.01", Value("Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6", "DisplayVersion"));
  EXPECT_EQ(CString("D:\\New"), ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6", "Path"));
}

}  // namespace
