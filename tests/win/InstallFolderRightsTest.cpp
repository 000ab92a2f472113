/*
 * Checks which folders SecureInstallFolder gives new permissions, and what those permissions are.
 * The folder tests first loosen a folder with LetEveryoneChange, run Secure on it, then read the
 * DACL back through AnyoneMayWrite: access must be gone for an all-users folder outside Program
 * Files and must remain in the other cases. The last test parses kProgramFilesRights itself and
 * compares it entry by entry.
 */
#include "install/InstallFolderRights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PathExists.h"
#include "core/SetupSettings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UnixLink.h"

namespace {

// Holds only bits that change something. FILE_GENERIC_WRITE would not do, because it shares
// READ_CONTROL and SYNCHRONIZE with the read rights: read and execute, 0x1200A9, has no bit in
// common with this mask and so does not count as writing.
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                               FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Starts with the largest size a SID can have and cuts the buffer to the size the call reports.
// Empty if the SID cannot be made.
std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// The rights an allowing entry of the DACL gives the SID; the descriptor is
// what Wine gives back for the path.
DWORD AllowedTo(const std::string& path, WELL_KNOWN_SID_TYPE who) {
  // Gives 0 both when no entry names the SID and when the descriptor cannot be read, so a test
  // that expects no rights must first know that the path is there and readable.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return 0;
  // The DACL lies inside the descriptor, which therefore stays allocated until the loop is done.
  std::vector<BYTE> sid = WellKnownSid(who);
  DWORD rights = 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) break;
    // The SID is stored in the entry itself, starting at SidStart. Masks of several entries for
    // one SID are joined; denying entries are passed over.
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        EqualSid(const_cast<DWORD*>(&allowed->SidStart), sid.data()))
      rights |= allowed->Mask;
  }
  LocalFree(descriptor);
  return rights;
}

// One write bit for any of the three groups is enough, as each of them takes in ordinary users.
bool AnyoneMayWrite(const std::string& path) {
  return ((AllowedTo(path, WinWorldSid) | AllowedTo(path, WinBuiltinUsersSid) |
           AllowedTo(path, WinAuthenticatedUserSid)) &
          kWriteRights) != 0;
}

// Permissions as a folder outside Program Files may inherit them: every
// user may change what is in it.
bool LetEveryoneChange(const std::string& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Full access for Everyone (WD) and SYSTEM (SY), inherited by files and folders below through
  // OICI.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;OICI;FA;;;WD)(A;OICI;FA;;;SY)", SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  const DWORD result = SetNamedSecurityInfoA(const_cast<char*>(folder.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
  return result == ERROR_SUCCESS;
}

class InstallFolderRightsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_scratch.IsValid()); }

  // Runs the code under test with just the folder and the all-users choice set; the other settings
  // stay as CSetupSettings makes them.
  void Secure(const std::string& folder, bool allUsers) {
    CSetupSettings settings;
    settings.m_strInstallDir = folder.c_str();
    settings.m_bAllUsers = allUsers ? 1 : 0;
    SecureInstallFolder(settings);
  }

  CScratchFolder m_scratch{"rights"};
};

// Wine enforces no permissions and keeps no descriptor of its own: it makes
// the unix mode of a file from the DACL it is given and answers from that
// mode. So what it gives back shows whether anyone but the owner and SYSTEM
// was let write.
TEST_F(InstallFolderRightsTest, AnAllUsersFolderOutsideProgramFilesGetsItsPermissions) {
  const std::string existing = m_scratch.PathOf("apps\\Tessaly 6");
  ASSERT_TRUE(MakeFolders(existing));
  // Put in while the folder is still loose, so that the loop below also covers a file older than
  // the new permissions.
  ASSERT_TRUE(WriteFileBytes(existing + "\\planted.dll", "x"));
  ASSERT_TRUE(LetEveryoneChange(existing));
  // Without this, the check after Secure could pass merely because the loose permissions never
  // showed.
  ASSERT_TRUE(AnyoneMayWrite(existing)) << "the descriptor read back does not show the loose permissions";

  Secure(existing, true);
  EXPECT_FALSE(AnyoneMayWrite(existing));
  EXPECT_NE(0u, AllowedTo(existing, WinWorldSid) & FILE_EXECUTE) << "users may still read and run";
  // Masked and compared as a whole: every bit of full access must be there, not just some.
  EXPECT_EQ(static_cast<DWORD>(FILE_ALL_ACCESS), AllowedTo(existing, WinLocalSystemSid) & FILE_ALL_ACCESS);
  // Inherited by what goes in, and by what was there.
  ASSERT_TRUE(WriteFileBytes(existing + "\\TslyCap6.exe", "program"));
  ASSERT_TRUE(MakeFolders(existing + "\\plugins"));
  for (const char* inside : {"\\TslyCap6.exe", "\\plugins", "\\planted.dll"})
    EXPECT_FALSE(AnyoneMayWrite(existing + inside)) << inside;

  // A folder not there yet is made with them.
  const std::string missing = m_scratch.PathOf("new\\place\\Tessaly 6");
  // Neither the folder nor the two above it exist, so the call has to make the whole path. Its
  // existence is asserted before its rights, since a missing path would also read as not writable.
  Secure(missing, true);
  ASSERT_TRUE(FolderExists(missing.c_str()));
  EXPECT_FALSE(AnyoneMayWrite(missing));
}

TEST_F(InstallFolderRightsTest, OtherInstallationsKeepTheirFoldersPermissions) {
  const std::string own = m_scratch.PathOf("mine\\Tessaly 6");
  ASSERT_TRUE(MakeFolders(own));
  ASSERT_TRUE(LetEveryoneChange(own));
  Secure(own, false);
  EXPECT_TRUE(AnyoneMayWrite(own)) << "an installation for the current user";

  char programFiles[MAX_PATH] = "";
  ASSERT_NE(0u, GetEnvironmentVariableA("ProgramFiles(x86)", programFiles, sizeof programFiles));
  // The process id keeps runs at the same time apart. This folder lies outside the scratch folder,
  // so the test removes it itself at the end.
  const std::string inProgramFiles = std::string(programFiles) + "\\Tessaly rights test " +
                                     std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(MakeFolders(inProgramFiles));
  ASSERT_TRUE(LetEveryoneChange(inProgramFiles));
  Secure(inProgramFiles, true);
  EXPECT_TRUE(AnyoneMayWrite(inProgramFiles)) << "Program Files' own permissions are its business";
  RemoveDirectoryA(inProgramFiles.c_str());
}

TEST_F(InstallFolderRightsTest, ALinkAtTheFoldersNameIsNotFollowed) {
  const std::string target = m_scratch.PathOf("elsewhere");
  ASSERT_TRUE(MakeFolders(target));
  ASSERT_TRUE(MakeFolders(m_scratch.PathOf("apps")));
  // The target is loosened before the link is made. If Secure went through the link, the target
  // would lose these rights, which is why the target and not the link is checked at the end.
  ASSERT_TRUE(LetEveryoneChange(target));
  const std::string link = m_scratch.PathOf("apps\\Tessaly 6");
  ASSERT_TRUE(MakeUnixFolderLink(link, target));
  Secure(link, true);
  EXPECT_TRUE(AnyoneMayWrite(target));
}

// What Wine cannot keep, the descriptor that the folder is given.
TEST_F(InstallFolderRightsTest, TheDescriptorIsProgramFilesOwn) {
  // The owner, the DACL and its entries read below all point into this one block, so it is freed
  // only after the last check.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kProgramFilesRights, SDDL_REVISION_1, &descriptor,
                                                                   nullptr));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(0, control & SE_DACL_PROTECTED) << "nothing inherited from the folder above";
  PSID owner = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
  EXPECT_TRUE(EqualSid(owner, WellKnownSid(WinBuiltinAdministratorsSid).data()));
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_NE(nullptr, dacl);
  struct Expected {
    WELL_KNOWN_SID_TYPE who;
    DWORD rights;
  };
  // In the order of the DACL's entries, since entry i is compared with row i.
  const Expected expected[] = {{WinLocalSystemSid, FILE_ALL_ACCESS},
                               {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
                               {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}};
  // Must stop the test on failure: with a fourth entry the loop would read past the end of the
  // expected rows.
  ASSERT_EQ(3u, dacl->AceCount);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);
    // Exactly these two flags: an entry marked as inherit-only or as itself inherited would fail.
    EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, allowed->Header.AceFlags & VALID_INHERIT_FLAGS);
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), WellKnownSid(expected[i].who).data())) << i;
    // Equality rather than a bit test, so one right too many for Users fails as surely as one
    // missing.
    EXPECT_EQ(expected[i].rights, allowed->Mask) << i;
  }
  LocalFree(descriptor);
}

}  // namespace
