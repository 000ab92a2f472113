// The package stub's unpack folder: where it is made when the user's
// temporary folder has a name the code page cannot spell, how it is
// protected when the package runs elevated, and its removal, which never
// reaches through a link. This Wine can make no junction or symbolic link,
// so a folder is answered "a link" through the stub's seam, as if it had
// been swapped for one between the listing and the removal.
#include <windows.h>
#include <aclapi.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "sfx/HeldFolder.h"
#include "sfx/TreeRemoval.h"
#include "sfx/UnpackPlace.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidePath.h"

namespace {

// "Временная": Cyrillic, outside code page 1252 of the test prefix.
const wchar_t kCyrillicName[] = L"\x0412\x0440\x0435\x043c\x0435\x043d\x043d\x0430\x044f";

WideText Wide(const std::string& path) {
  const std::wstring wide = WidePathOf(path);
  return WideText(wide.c_str(), wide.size());
}

// --- The removal ------------------------------------------------------------

WideText g_linkFolder;
bool AnswerLink(const WideText& folder) { return folder == g_linkFolder; }

struct LinkCase {
  const char* m_pszTestName;
  const char* m_pszLink;                 // the folder, below "top", answered as a link; "-" none, "" top itself
  std::vector<std::string> m_remaining;  // what stays, as the snapshot names it
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.m_pszTestName; }
std::string NameOf(const testing::TestParamInfo<LinkCase>& info) { return info.param.m_pszTestName; }

class SfxTreeRemovalTest : public testing::TestWithParam<LinkCase> {
 protected:
  void TearDown() override { SetTreeLinkAnswer(nullptr); }
};

TEST_P(SfxTreeRemovalTest, RemovesTheTreeButNothingThroughALink) {
  const LinkCase& param = GetParam();
  CScratchFolder scratch;
  ASSERT_TRUE(scratch.IsValid());
  const std::string top = scratch.MakeSubfolder("top");
  ASSERT_TRUE(MakeFolders(scratch.PathOf("top\\sub\\deeper")));
  ASSERT_TRUE(MakeFolders(scratch.PathOf("top\\swapped")));
  ASSERT_TRUE(WriteFileBytes(scratch.PathOf("top\\setup.exe"), "MZ setup"));
  ASSERT_TRUE(WriteFileBytes(scratch.PathOf("top\\sub\\b.txt"), "b"));
  ASSERT_TRUE(WriteFileBytes(scratch.PathOf("top\\sub\\deeper\\decoy.txt"), "what a link to OtherApp would reach"));
  ASSERT_TRUE(WriteFileBytes(scratch.PathOf("top\\swapped\\decoy.dll"), "another program's library"));
  ASSERT_TRUE(SetFileAttributesA(scratch.PathOf("top\\setup.exe").c_str(), FILE_ATTRIBUTE_READONLY));
  const FolderSnapshot before = TakeSnapshot(scratch.Path());

  if (std::string(param.m_pszLink) != "-") {
    g_linkFolder = Wide(param.m_pszLink[0] == '\0' ? top : top + "\\" + param.m_pszLink);
    SetTreeLinkAnswer(AnswerLink);
  }
  RemoveTree(Wide(top));

  FolderSnapshot expected;
  for (const std::string& name : param.m_remaining) {
    ASSERT_EQ(1u, before.count(name)) << name;
    expected[name] = before.at(name);
  }
  EXPECT_EQ(expected, TakeSnapshot(scratch.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Sfx, SfxTreeRemovalTest,
    testing::Values(LinkCase{"NoLink", "-", {}},
                    LinkCase{"LinkInTheTop", "swapped", {"top\\", "top\\swapped\\", "top\\swapped\\decoy.dll"}},
                    LinkCase{"LinkTwoDown",
                             "sub\\deeper",
                             {"top\\", "top\\sub\\", "top\\sub\\deeper\\", "top\\sub\\deeper\\decoy.txt"}},
                    LinkCase{"TopIsALink",
                             "",
                             {"top\\", "top\\setup.exe", "top\\sub\\", "top\\sub\\b.txt", "top\\sub\\deeper\\",
                              "top\\sub\\deeper\\decoy.txt", "top\\swapped\\", "top\\swapped\\decoy.dll"}}),
    NameOf);

// --- The protection ------------------------------------------------------------

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

std::vector<BYTE> TokenUserSid() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return {};
  BYTE buffer[256];
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// Each ACE of the descriptor's DACL as its SID, in order; fails the test
// unless each grants full access to files and folders below, and the DACL
// is protected from inheritance.
std::vector<std::vector<BYTE>> FullAccessSids(PSECURITY_DESCRIPTOR descriptor) {
  std::vector<std::vector<BYTE>> sids;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  EXPECT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's permissions would be inherited";
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  EXPECT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  EXPECT_TRUE(present && dacl != nullptr) << "no DACL: everyone may do everything";
  if (!present || dacl == nullptr) return sids;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) break;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType) << "ACE " << i;
    EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, allowed->Header.AceFlags) << "ACE " << i;
    EXPECT_EQ(static_cast<ACCESS_MASK>(FILE_ALL_ACCESS), allowed->Mask) << "ACE " << i;
    const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    sids.emplace_back(bytes, bytes + GetLengthSid(sid));
  }
  return sids;
}

TEST(SfxFolderSecurityTest, ProtectedFoldersGrantFullAccessToTheirOwnersAloneAndInheritNothing) {
  CFolderSecurity administrators(FolderProtection::kAdministratorsOnly);
  ASSERT_TRUE(administrators.IsReady());
  ASSERT_NE(nullptr, administrators.Attributes());
  EXPECT_EQ(administrators.Descriptor(), administrators.Attributes()->lpSecurityDescriptor);
  EXPECT_EQ((std::vector<std::vector<BYTE>>{WellKnownSid(WinLocalSystemSid), WellKnownSid(WinBuiltinAdministratorsSid)}),
            FullAccessSids(administrators.Descriptor()));

  CFolderSecurity owner(FolderProtection::kOwnerOnly);
  ASSERT_TRUE(owner.IsReady());
  ASSERT_NE(nullptr, owner.Attributes());
  const std::vector<BYTE> user = TokenUserSid();
  ASSERT_FALSE(user.empty());
  EXPECT_EQ((std::vector<std::vector<BYTE>>{WellKnownSid(WinLocalSystemSid), user}), FullAccessSids(owner.Descriptor()));

  CFolderSecurity inherited(FolderProtection::kInherited);
  EXPECT_TRUE(inherited.IsReady());
  EXPECT_EQ(nullptr, inherited.Attributes()) << "an unprotected folder takes its parent's permissions";
}

// --- Spelling --------------------------------------------------------------------

struct SpellingCase {
  const wchar_t* m_pszPath;
  bool m_bSurvives;
};

TEST(SfxCodePageTest, APathSurvivesOnlyWhenEveryCharacterComesBackAndItFitsAPathBuffer) {
  ASSERT_EQ(1252u, GetACP()) << "the cases are those of code page 1252";
  const std::wstring longest = L"C:\\" + std::wstring(MAX_PATH - 4, L'a');  // 259 characters, the end makes 260
  const std::wstring tooLong = longest + L"b";
  const SpellingCase cases[] = {
      {L"C:\\Users\\Public\\Temp\\tsl0123456789abcdef\\setup.exe", true},
      {L"C:\\Users\\Jos\x00e9 Mu\x00f1oz\\AppData\\Local\\Temp", true},          // in 1252
      {L"C:\\Users\\\x0414\x043c\x0438\x0442\x0440\x0438\x0439\\Temp", false},    // Cyrillic
      {L"C:\\Users\\\x0141ukasz\\Temp", false},                                    // best fit would make it "Lukasz"
      {L"C:\\Users\\\x5c71\x7530\\Temp", false},                                   // Han
      {longest.c_str(), true},
      {tooLong.c_str(), false},
  };
  for (const SpellingCase& c : cases)
    EXPECT_EQ(c.m_bSurvives, SurvivesCodePage(WideText(c.m_pszPath))) << std::wstring(c.m_pszPath).size();
}

// --- Where the package unpacks ------------------------------------------------------

DWORD WINAPI AnswerNoShortNames(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
  // What GetShortPathName gives where the volume keeps no short names.
  const DWORD length = static_cast<DWORD>(wcslen(longPath));
  if (length >= size) return length + 1;
  wcscpy(shortPath, longPath);
  return length;
}

bool g_bElevated = true;
bool AnswerElevation() { return g_bElevated; }

// Wine keeps no security descriptor of its own: it answers from the unix
// permissions it made from the DACL. A DACL that grants Everyone nothing
// shows there as no ACE for Everyone.
bool EveryoneMayRead(const WideText& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const std::vector<BYTE> everyone = WellKnownSid(WinWorldSid);
  bool bMayRead = dacl == nullptr;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) break;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        EqualSid(const_cast<DWORD*>(&allowed->SidStart), const_cast<BYTE*>(everyone.data())))
      bMayRead = true;
  }
  LocalFree(descriptor);
  return bMayRead;
}

WideText ParentOf(const WideText& path) { return path.substr(0, path.find_last_of(L"\\") + 1); }

WideText LongFormOf(const WideText& path) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 2);
  return length > 0 && length < MAX_PATH * 2 ? WideText(buffer, length) : WideText();
}

class SfxUnpackPlaceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1252u, GetACP()) << "the test needs a code page without Cyrillic letters";
    ASSERT_TRUE(CryptAcquireContextW(m_provider.Receive(), nullptr, nullptr, PROV_RSA_AES,
                                     CRYPT_VERIFYCONTEXT | CRYPT_SILENT));
    ASSERT_TRUE(m_scratch.IsValid());
    m_cyrillicTemp = Wide(m_scratch.Path()) + L"\\" + kCyrillicName;
    ASSERT_TRUE(CreateDirectoryW(m_cyrillicTemp.c_str(), nullptr));
    m_cyrillicTemp += L"\\";
    m_packageFolder = Wide(m_scratch.MakeSubfolder("download")) + L"\\";
    SetPackageElevationAnswer(AnswerElevation);
  }
  void TearDown() override {
    m_place.m_held.Reset();
    if (!m_place.m_folder.empty()) RemoveTree(m_place.m_folder);
    SetPackageElevationAnswer(nullptr);
    SetShortPathAnswer(nullptr);
  }

  struct CryptTraits {
    static HCRYPTPROV Invalid() { return 0; }
    static void Close(HCRYPTPROV provider) { CryptReleaseContext(provider, 0); }
  };
  UniqueResource<HCRYPTPROV, CryptTraits> m_provider;
  CScratchFolder m_scratch;
  WideText m_cyrillicTemp;
  WideText m_packageFolder;
  UnpackPlace m_place;
};

TEST_F(SfxUnpackPlaceTest, ASpellableTemporaryFolderIsUsedAsItIsProtectedWhenElevated) {
  const WideText temp = Wide(m_scratch.MakeSubfolder("temp")) + L"\\";
  for (const bool bElevated : {true, false}) {
    SCOPED_TRACE(bElevated ? "elevated" : "not elevated");
    g_bElevated = bElevated;
    ASSERT_TRUE(ChooseUnpackPlace(m_provider.Get(), temp, m_packageFolder, &m_place));
    EXPECT_EQ(temp, ParentOf(m_place.m_folder));
    EXPECT_EQ(m_place.m_folder, m_place.m_setupFolder);
    // Unelevated, the folder keeps its parent's permissions, as before
    // (here the scratch folder's, which Everyone may read).
    EXPECT_EQ(!bElevated, EveryoneMayRead(m_place.m_folder));
    m_place.m_held.Reset();
    RemoveTree(m_place.m_folder);
    m_place = UnpackPlace();
  }
}

TEST_F(SfxUnpackPlaceTest, AnUnspellableTemporaryFolderIsGivenToSetupByItsShortPath) {
  ASSERT_TRUE(ChooseUnpackPlace(m_provider.Get(), m_cyrillicTemp, m_packageFolder, &m_place));
  EXPECT_EQ(m_cyrillicTemp, ParentOf(m_place.m_folder));
  EXPECT_NE(m_place.m_folder, m_place.m_setupFolder);
  EXPECT_TRUE(SurvivesCodePage(m_place.m_setupFolder + L"\\setup.exe"));
  EXPECT_EQ(m_place.m_folder, LongFormOf(m_place.m_setupFolder)) << "the short path names another folder";
  EXPECT_FALSE(EveryoneMayRead(m_place.m_folder));
}

TEST_F(SfxUnpackPlaceTest, WithoutShortNamesThePackagesOwnFolderServesAndNothingStaysInTheTemporaryFolder) {
  SetShortPathAnswer(AnswerNoShortNames);
  ASSERT_TRUE(ChooseUnpackPlace(m_provider.Get(), m_cyrillicTemp, m_packageFolder, &m_place));
  EXPECT_EQ(m_packageFolder, ParentOf(m_place.m_folder));
  EXPECT_EQ(m_place.m_folder, m_place.m_setupFolder);
  EXPECT_FALSE(EveryoneMayRead(m_place.m_folder));
  WIN32_FIND_DATAW found;
  UniqueFind find(FindFirstFileW((m_cyrillicTemp + L"tsl*").c_str(), &found));
  EXPECT_FALSE(find.IsValid()) << "left in the temporary folder";
}

TEST_F(SfxUnpackPlaceTest, WithoutShortNamesOrAWritablePackageFolderWindowsTempGetsAFolderPrivateToTheUser) {
  SetShortPathAnswer(AnswerNoShortNames);
  g_bElevated = false;
  const WideText unwritable = m_packageFolder + L"missing\\";
  ASSERT_TRUE(ChooseUnpackPlace(m_provider.Get(), m_cyrillicTemp, unwritable, &m_place));
  wchar_t windows[MAX_PATH];
  const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  EXPECT_EQ(WideText(windows, length) + L"\\Temp\\", ParentOf(m_place.m_folder));
  EXPECT_EQ(m_place.m_folder, m_place.m_setupFolder);
  EXPECT_FALSE(EveryoneMayRead(m_place.m_folder)) << "Windows' temporary folder is shared by every user";
}

// Each place the package may choose is held from its making: the folder
// cannot be renamed away (and another put at its name) until let go, and
// the handle is that folder's.
TEST_F(SfxUnpackPlaceTest, EveryPlaceIsHeldSoThatItsFolderCannotBeRenamedAway) {
  struct Case {
    const char* m_pszName;
    bool m_bNoShortNames;
    bool m_bUnspellable;
  };
  const Case cases[] = {{"the temporary folder", false, false},
                        {"its short path", false, true},
                        {"the package's folder", true, true}};
  const WideText temp = Wide(m_scratch.MakeSubfolder("temp")) + L"\\";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_pszName);
    SetShortPathAnswer(c.m_bNoShortNames ? AnswerNoShortNames : nullptr);
    ASSERT_TRUE(ChooseUnpackPlace(m_provider.Get(), c.m_bUnspellable ? m_cyrillicTemp : temp, m_packageFolder, &m_place));
    ASSERT_TRUE(m_place.m_held.IsValid());
    BY_HANDLE_FILE_INFORMATION held, named;
    ASSERT_TRUE(GetFileInformationByHandle(m_place.m_held.Get(), &held));
    const UniqueFile byName(CreateFileW(m_place.m_folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(byName.IsValid());
    ASSERT_TRUE(GetFileInformationByHandle(byName.Get(), &named));
    EXPECT_EQ(named.dwVolumeSerialNumber, held.dwVolumeSerialNumber);
    EXPECT_EQ(named.nFileIndexHigh, held.nFileIndexHigh);
    EXPECT_EQ(named.nFileIndexLow, held.nFileIndexLow);

    const WideText away = m_place.m_folder + L"-away";
    EXPECT_FALSE(MoveFileExW(m_place.m_folder.c_str(), away.c_str(), 0)) << "renamed while held";
    EXPECT_FALSE(RemoveDirectoryW(m_place.m_folder.c_str())) << "removed while held";
    m_place.m_held.Reset();
    // Let go, the same rename succeeds: the refusal above was the hold's.
    EXPECT_TRUE(MoveFileExW(m_place.m_folder.c_str(), away.c_str(), 0)) << GetLastError();
    RemoveDirectoryW(away.c_str());
    RemoveDirectoryW(m_place.m_folder.c_str());
    m_place = UnpackPlace();
  }
}

TEST(SfxHeldFolderTest, AFolderIsMadeAndHeldAtOnceAndATakenNameIsNeverOpened) {
  CScratchFolder scratch;
  ASSERT_TRUE(scratch.IsValid());
  const WideText folder = Wide(scratch.PathOf("new"));
  UniqueFile held(MakeHeldFolder(folder, nullptr));
  ASSERT_TRUE(held.IsValid()) << GetLastError();
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(MoveFileExW(folder.c_str(), (folder + L"-away").c_str(), 0)) << "renamed while held";

  // A folder or a file that someone else put at the name first.
  ASSERT_TRUE(WriteFileBytes(scratch.PathOf("file.txt"), "x"));
  for (const char* taken : {"new", "file.txt"}) {
    SCOPED_TRACE(taken);
    const UniqueFile again(MakeHeldFolder(Wide(scratch.PathOf(taken)), nullptr));
    EXPECT_FALSE(again.IsValid());
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  }
  held.Reset();
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

}  // namespace
