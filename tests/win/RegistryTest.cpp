#include "core/Registry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/win/ProcessOutput.h"
#include "tests/support/Registry32.h"

namespace {

const char kTestKey[] = "SOFTWARE\\Corvantis Registry Test\\Values";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    registry32::DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE", "Corvantis Registry Test");
    registry32::DeleteTree(HKEY_CURRENT_USER, "SOFTWARE", "Corvantis Registry Test");
  }
};

TEST_F(RegistryTest, MachineSoftwareValuesLandInThe32BitView) {
  ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Path", "C:\\Apps\\Tessaly 6"));
  EXPECT_EQ("C:\\Apps\\Tessaly 6",
            registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Corvantis Registry Test\\Values", "Path"));
  EXPECT_EQ("<missing>", registry32::ReadValueIn64BitView(HKEY_LOCAL_MACHINE, kTestKey, "Path"));
  EXPECT_EQ(CString("C:\\Apps\\Tessaly 6"), ReadRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Path"));

  // As an outsider sees it: Windows' own reg.exe.
  const std::string listing =
      RunAndCaptureOutput("reg.exe query \"HKLM\\Software\\Wow6432Node\\Corvantis Registry Test\\Values\" /v Path");
  EXPECT_NE(std::string::npos, listing.find("C:\\Apps\\Tessaly 6")) << listing;
}

TEST_F(RegistryTest, DefaultValueAndCurrentUser) {
  ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kTestKey, nullptr, "default text"));
  EXPECT_EQ(CString("default text"), ReadRegistryString(HKEY_CURRENT_USER, kTestKey, ""));
  EXPECT_EQ(CString("default text"), ReadRegistryString(HKEY_CURRENT_USER, kTestKey, nullptr));
}

TEST_F(RegistryTest, MissingKeyOrValueReadsEmpty) {
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Path").IsEmpty());
  ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Other", "x"));
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Path").IsEmpty());
}

TEST_F(RegistryTest, ValueLengthAtTheBufferBound) {
  struct Case {
    int length;
    bool readsWhole;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{258, true}, Case{259, true}, Case{260, false},
                       Case{261, false}, Case{1000, false}}) {
    const std::string text(static_cast<size_t>(c.length), 'v');
    ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Long", text.c_str()));
    const CString read = ReadRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Long");
    EXPECT_EQ(c.readsWhole ? text : std::string(), read.Str()) << "length " << c.length;
  }
}

TEST_F(RegistryTest, DataWithoutTerminatorIsNeverReadPastTheBuffer) {
  // 260 bytes of REG_SZ without a terminating zero: no room for one in 260.
  UniqueRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                                           nullptr, key.Receive(), nullptr));
  const std::string bytes(260, 'w');
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.Get(), "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size())));
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Raw").IsEmpty());

  const std::string shorter(259, 'w');
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.Get(), "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(shorter.data()),
                                          static_cast<DWORD>(shorter.size())));
  EXPECT_EQ(shorter, ReadRegistryString(HKEY_LOCAL_MACHINE, kTestKey, "Raw").Str());
}

}  // namespace
