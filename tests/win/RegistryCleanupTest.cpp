#include "uninstall/RegistryCleanup.h"

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/SetupSettings.h"
#include "core/RegistryEntries.h"
#include "core/ProductNames.h"
#include "install/WriteRegistryEntries.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/Registry32.h"
#include "uninstall/RegistryKeys.h"

using namespace registry32;

namespace {

const char kMaker[] = "SOFTWARE\\Corvantis";
const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

class RegistryCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override { CleanProductKeys(kEveryProductKey); }
  void TearDown() override { CleanProductKeys(kEveryProductKey); }
};

TEST_F(RegistryCleanupTest, KeyTreeGoesWithEveryLevelInBothRoots) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    for (const char* sub : {"\\a\\b\\c", "\\a\\d", "\\e"}) ASSERT_TRUE(MakeKey(root, kProductKey + std::string(sub)));
    ASSERT_TRUE(SetText(root, kProductKey + std::string("\\a\\b"), "v", "x"));
    ASSERT_TRUE(SetText(root, kProductKey, "Path", "C:\\x"));

    EXPECT_TRUE(DeleteKeyTree(root, kProductKey));
    EXPECT_FALSE(KeyExists(root, kProductKey));
    EXPECT_TRUE(KeyExists(root, kMaker)) << "only the key named goes";
    EXPECT_FALSE(DeleteKeyTree(root, kProductKey)) << "a missing key is not reported as deleted";
  }
}

// The machine's keys are those of the 32-bit view; a 64-bit program's key
// of the same name is another key and stays.
TEST_F(RegistryCleanupTest, MachineKeysAreDeletedInThe32BitView) {
  UniqueRegKey native;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6\\x64", 0, nullptr, 0,
                                           KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, native.Receive(), nullptr));
  native.Reset();
  ASSERT_TRUE(MakeKey(HKEY_LOCAL_MACHINE, kProductKey + std::string("\\x86")));

  EXPECT_TRUE(DeleteKeyTree(HKEY_LOCAL_MACHINE, kProductKey));
  DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, kMaker);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMaker));
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6\\x64", 0,
                                         KEY_READ | KEY_WOW64_64KEY, native.Receive()));
  native.Reset();

  UniqueRegKey software;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, software.Receive()) ==
      ERROR_SUCCESS)
    SHDeleteKeyA(software.Get(), "Corvantis");
}

// A registry that refuses to delete every key named "stuck", as Windows does
// for a key whose DELETE right is denied; others go as the registry's own
// deletion takes them.
LONG RefuseStuckKeys(HKEY root, const char* path) {
  if (lstrcmpiA(path, "stuck") == 0) return ERROR_ACCESS_DENIED;
  return RegDeleteKeyExA(root, path, KEY_WOW64_32KEY, 0);
}

class StuckKeyTest : public RegistryCleanupTest {
 protected:
  void SetUp() override {
    RegistryCleanupTest::SetUp();
    SetKeyDeletion(RefuseStuckKeys);
  }
  void TearDown() override {
    SetKeyDeletion(nullptr);
    RegistryCleanupTest::TearDown();
  }
};

TEST_F(StuckKeyTest, KeyTreeStepsOverASubkeyThatCannotBeDeleted) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // Subkeys before and after the stuck one all go; its chain stays.
    for (const char* sub : {"\\a", "\\b\\stuck", "\\b\\x", "\\c"})
      ASSERT_TRUE(MakeKey(root, kProductKey + std::string(sub)));
    EXPECT_FALSE(DeleteKeyTree(root, kProductKey));
    EXPECT_TRUE(KeyExists(root, kProductKey + std::string("\\b\\stuck")));
    EXPECT_TRUE(KeyExists(root, kProductKey + std::string("\\b")));
    for (const char* gone : {"\\a", "\\b\\x", "\\c"})
      EXPECT_FALSE(KeyExists(root, kProductKey + std::string(gone))) << gone;
    // The key itself goes once nothing holds it.
    SetKeyDeletion(nullptr);
    EXPECT_TRUE(DeleteKeyTree(root, kProductKey));
    EXPECT_FALSE(KeyExists(root, kProductKey));
    SetKeyDeletion(RefuseStuckKeys);
  }
}

TEST_F(RegistryCleanupTest, KeyWithoutSubkeysGoesWhateverValuesItHolds) {
  struct Case {
    const char* label;
    bool withSubkey;
    bool withValues;
    bool remains;
  };
  const Case cases[] = {
      {"values only", false, true, false},
      {"empty", false, false, false},
      {"a subkey", true, false, true},
      {"a subkey and values", true, true, true},
  };
  for (const Case& c : cases) {
    CleanProductKeys(kEveryProductKey);
    ASSERT_TRUE(MakeKey(HKEY_LOCAL_MACHINE, kMaker));
    if (c.withValues) {
      ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kMaker, "Note", "left behind"));
    }
    if (c.withSubkey) {
      ASSERT_TRUE(MakeKey(HKEY_LOCAL_MACHINE, std::string(kMaker) + "\\Other Product"));
    }
    DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, kMaker);
    EXPECT_EQ(c.remains, KeyExists(HKEY_LOCAL_MACHINE, kMaker)) << c.label;
  }
  CleanProductKeys(kEveryProductKey);
  DeleteKeyIfNoSubkeys(HKEY_LOCAL_MACHINE, kMaker);  // missing: nothing to do
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMaker));
}

class RegistryEntriesRemovalTest : public RegistryCleanupTest {
 protected:
  void SetUp() override {
    RegistryCleanupTest::SetUp();
    m_settings.m_strInstallDir = "C:\\Program Files (x86)\\Tessaly 6";
    m_settings.m_nVerMajor = 6;
    m_settings.m_nVerMinor = 5;
    WriteRegistryEntries(m_settings);
    ASSERT_EQ("C:\\Program Files (x86)\\Tessaly 6", GetText(HKEY_LOCAL_MACHINE, kProductKey, "Path"));
    ASSERT_NE("<missing>", GetText(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName"));
    ASSERT_NE("<missing>", GetText(HKEY_LOCAL_MACHINE, kAppPathKey, nullptr));
    // Keys this program never writes but removes all the same.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kProductKey + std::string("\\Options"), "Hotkey", "F12"));
    ASSERT_TRUE(SetText(HKEY_USERS, std::string(".DEFAULT\\") + kProductKey + "\\Options", "Hotkey", "F11"));
    ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, "TY6.Document\\shell\\open\\command", nullptr, "TslyCap6.exe \"%1\""));
  }
  CSetupSettings m_settings;
};

// The keys as the product's documentation names them, not as the program
// spells them: a key that the program leaves out, or misspells on both the
// writing and the removing side, stays here.
TEST_F(RegistryEntriesRemovalTest, EveryEntryOfTheProductGoes) {
  struct Gone {
    HKEY root;
    const char* key;
  };
  const Gone gone[] = {
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6"},
      {HKEY_CURRENT_USER, "SOFTWARE\\Corvantis\\Tessaly 6"},
      {HKEY_USERS, ".DEFAULT\\SOFTWARE\\Corvantis\\Tessaly 6"},
      // Nothing else was left under the maker.
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis"},
      {HKEY_CURRENT_USER, "SOFTWARE\\Corvantis"},
      {HKEY_USERS, ".DEFAULT\\SOFTWARE\\Corvantis"},
      {HKEY_CLASSES_ROOT, "TY6.Document"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe"},
  };
  for (const Gone& g : gone) ASSERT_TRUE(KeyExists(g.root, g.key)) << g.key << " was not there before";
  RemoveRegistryEntries();
  for (const Gone& g : gone) EXPECT_FALSE(KeyExists(g.root, g.key)) << g.key;
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"));
}

// The next setup finds an earlier installation by "Path", else by the App
// Paths entry, and reads its scope from "AllUsers". A removal ended at any
// key must not leave the folder findable with its scope gone: the next
// silent setup would install for the wrong users.
std::vector<std::string> g_foundWithoutScope;
int g_deletionsSeen = 0;

LONG DeleteCheckingTheScopeFirst(HKEY root, const char* path) {
  ++g_deletionsSeen;
  const bool folderFound = GetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6", "Path") != "<missing>" ||
                           GetText(HKEY_LOCAL_MACHINE,
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TslyCap6.exe",
                                   nullptr) != "<missing>";
  const bool scopeKnown = GetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvantis\\Tessaly 6", "AllUsers") != "<missing>";
  if (folderFound && !scopeKnown) g_foundWithoutScope.push_back(path);
  return RegDeleteKeyExA(root, path, KEY_WOW64_32KEY, 0);
}

TEST_F(RegistryEntriesRemovalTest, NoMomentLeavesTheFolderFoundWithoutItsScope) {
  g_foundWithoutScope.clear();
  g_deletionsSeen = 0;
  SetKeyDeletion(DeleteCheckingTheScopeFirst);
  RemoveRegistryEntries();
  SetKeyDeletion(nullptr);
  EXPECT_GE(g_deletionsSeen, 4);  // the product key, the entries and the document type at least
  EXPECT_TRUE(g_foundWithoutScope.empty()) << "before deleting " << g_foundWithoutScope.front();
  EXPECT_EQ("<missing>", GetText(HKEY_LOCAL_MACHINE, kAppPathKey, nullptr));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
}

TEST_F(RegistryEntriesRemovalTest, WhatOthersKeepUnderTheMakerAndTheEntriesStays) {
  ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, std::string(kMaker) + "\\Tessaly Viewer", "Path", "C:\\Viewer"));
  ASSERT_TRUE(SetText(HKEY_USERS, std::string(".DEFAULT\\") + kMaker + "\\Tessaly Viewer", "Zoom", "2"));
  ASSERT_TRUE(MakeKey(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Patch"));
  ASSERT_TRUE(MakeKey(HKEY_LOCAL_MACHINE, std::string(kAppPathKey) + "\\Extra"));

  RemoveRegistryEntries();
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProductKey));
  EXPECT_EQ("C:\\Viewer", GetText(HKEY_LOCAL_MACHINE, std::string(kMaker) + "\\Tessaly Viewer", "Path"));
  EXPECT_FALSE(KeyExists(HKEY_USERS, std::string(".DEFAULT\\") + kProductKey));
  EXPECT_EQ("2", GetText(HKEY_USERS, std::string(".DEFAULT\\") + kMaker + "\\Tessaly Viewer", "Zoom"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMaker));
  // Single deletes: an entry that has grown a subkey stays whole.
  EXPECT_EQ("Support", GetText(HKEY_LOCAL_MACHINE, kUninstallKey, "Contact"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Patch"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kAppPathKey) + "\\Extra"));
  DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", "TslyCap6.exe");
}

// One image type before the cleanup and what it should hold afterwards;
// null means the value is absent.
struct AssociationCase {
  const char* extension;
  const char* value;
  const char* old;
  const char* expectedValue;
  const char* expectedOld;
};

const std::string kLongOwned = "C:\\" + std::string(520, 'x') + "\\TslyCap6.exe";
const std::string kLongOld = std::string(600, 'o');

std::vector<AssociationCase> AssociationCases() {
  return {
      {".png", "C:\\Program Files\\Tessaly 6\\TslyCap6.exe", "PicEdit.exe", "PicEdit.exe", nullptr},
      {".jpg", "TslyCap6.exe", nullptr, nullptr, nullptr},
      {".gif", "OtherViewer.exe", "Leftover.exe", "OtherViewer.exe", "Leftover.exe"},
      {".bmp", "TslyCap6.exe /open", kLongOld.c_str(), nullptr, nullptr},
      {".tif", kLongOwned.c_str(), "PicEdit.exe", kLongOwned.c_str(), "PicEdit.exe"},
      {".tiff", "tslycap6.exe", "PicEdit.exe", "tslycap6.exe", "PicEdit.exe"},
      {".wpg", "", "PicEdit.exe", "", "PicEdit.exe"},
      {".tga", nullptr, "PicEdit.exe", nullptr, "PicEdit.exe"},
  };
}

std::string Shown(const char* text) { return text ? std::string(text) : "<missing>"; }

// The types of one association root, as they were, put back afterwards.
class CAssociationState {
 public:
  CAssociationState(HKEY root, std::string base, const char* valueName)
      : m_root(root), m_base(std::move(base)), m_valueName(valueName) {
    for (const AssociationCase& c : AssociationCases()) {
      const std::string key = TypeKey(c.extension);
      m_existed.push_back(KeyExists(root, key));
      m_values.emplace_back(root, key, valueName);
      m_olds.emplace_back(root, key, "TslyCapOld");
    }
  }
  ~CAssociationState() {
    const std::vector<AssociationCase> cases = AssociationCases();
    for (size_t i = 0; i < cases.size(); ++i) {
      if (!m_existed[i]) {
        DeleteTree(m_root, m_base, cases[i].extension);
        continue;
      }
      m_values[i].Restore();
      m_olds[i].Restore();
    }
  }
  std::string TypeKey(const char* extension) const {
    return m_base.empty() ? std::string(extension) : m_base + "\\" + extension;
  }

  void Arrange() const {
    for (const AssociationCase& c : AssociationCases()) {
      ASSERT_TRUE(MakeKey(m_root, TypeKey(c.extension)));
      UniqueRegKey key;
      ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(m_root, TypeKey(c.extension).c_str(), 0,
                                             KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.Receive()));
      RegDeleteValueA(key.Get(), m_valueName);
      RegDeleteValueA(key.Get(), "TslyCapOld");
      if (c.value) {
        ASSERT_TRUE(SetText(m_root, TypeKey(c.extension), m_valueName, c.value));
      }
      if (c.old) {
        ASSERT_TRUE(SetText(m_root, TypeKey(c.extension), "TslyCapOld", c.old));
      }
    }
  }
  void Check() const {
    for (const AssociationCase& c : AssociationCases()) {
      EXPECT_EQ(Shown(c.expectedValue), GetText(m_root, TypeKey(c.extension), m_valueName)) << c.extension;
      EXPECT_EQ(Shown(c.expectedOld), GetText(m_root, TypeKey(c.extension), "TslyCapOld")) << c.extension;
    }
  }

 private:
  HKEY m_root;
  std::string m_base;
  const char* m_valueName;
  std::vector<bool> m_existed;
  std::vector<CSavedValue> m_values;
  std::vector<CSavedValue> m_olds;
};

TEST(ImageAssociationsTest, TypesOfTheUsersFileExtsGoBackToTheirEarlierProgram) {
  const bool made = !KeyExists(HKEY_CURRENT_USER, kFileExts);
  ASSERT_TRUE(MakeKey(HKEY_CURRENT_USER, kFileExts));
  {
    CAssociationState state(HKEY_CURRENT_USER, kFileExts, "Application");
    state.Arrange();
    EXPECT_TRUE(RestoreOwnedAssociations());
    state.Check();
    EXPECT_FALSE(RestoreOwnedAssociations()) << "nothing is left to change";
    state.Check();
  }
  if (made) DeleteTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", "FileExts");
}

TEST(ImageAssociationsTest, WithoutFileExtsTheClassesRootDefaultValuesGoBack) {
  if (KeyExists(HKEY_CURRENT_USER, kFileExts))
    GTEST_SKIP() << "the user's FileExts key exists and cannot be made unopenable here";
  CAssociationState state(HKEY_CLASSES_ROOT, "", nullptr);
  state.Arrange();
  EXPECT_TRUE(RestoreOwnedAssociations());
  state.Check();
  EXPECT_FALSE(RestoreOwnedAssociations());
}

TEST(ImageAssociationsTest, TypesOfOtherProgramsChangeNothing) {
  if (KeyExists(HKEY_CURRENT_USER, kFileExts)) GTEST_SKIP() << "the user's FileExts key exists";
  CSavedValue png(HKEY_CLASSES_ROOT, ".png", nullptr);
  CSavedValue old(HKEY_CLASSES_ROOT, ".png", "TslyCapOld");
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".png", nullptr, "pngfile"));
  ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, ".png", "TslyCapOld", "PicEdit.exe"));
  EXPECT_FALSE(RestoreOwnedAssociations());
  EXPECT_EQ("pngfile", GetText(HKEY_CLASSES_ROOT, ".png", nullptr));
  EXPECT_EQ("PicEdit.exe", GetText(HKEY_CLASSES_ROOT, ".png", "TslyCapOld"));
  if (png.KeyExisted()) {
    png.Restore();
    old.Restore();
  } else {
    DeleteTree(HKEY_CLASSES_ROOT, "", ".png");
  }
}

// Every image type of the product's list, in the documentation's words, and
// two types beside it: each listed type that the application owns goes back
// to its earlier program; an unlisted one stays the application's.
TEST(ImageAssociationsTest, EveryListedTypeAndNoOther) {
  const char* const listed[] = {".bmp", ".dib", ".gif", ".jpg", ".jpeg", ".tif",
                                ".tiff", ".png", ".cmp", ".tga", ".wpg"};
  const char* const unlisted[] = {".ico", ".pcx"};
  const bool made = !KeyExists(HKEY_CURRENT_USER, kFileExts);
  ASSERT_TRUE(MakeKey(HKEY_CURRENT_USER, kFileExts));
  std::vector<std::string> all(std::begin(listed), std::end(listed));
  all.insert(all.end(), std::begin(unlisted), std::end(unlisted));
  std::vector<std::string> existed;
  for (const std::string& type : all) {
    const std::string key = std::string(kFileExts) + "\\" + type;
    if (KeyExists(HKEY_CURRENT_USER, key)) existed.push_back(type);
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, key, "Application", "TslyCap6.exe"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, key, "TslyCapOld", "Before" + type + ".exe"));
  }
  EXPECT_TRUE(RestoreOwnedAssociations());
  for (const char* type : listed) {
    const std::string key = std::string(kFileExts) + "\\" + type;
    EXPECT_EQ("Before" + std::string(type) + ".exe", GetText(HKEY_CURRENT_USER, key, "Application")) << type;
    EXPECT_EQ("<missing>", GetText(HKEY_CURRENT_USER, key, "TslyCapOld")) << type;
  }
  for (const char* type : unlisted) {
    const std::string key = std::string(kFileExts) + "\\" + type;
    EXPECT_EQ("TslyCap6.exe", GetText(HKEY_CURRENT_USER, key, "Application")) << type;
    EXPECT_EQ("Before" + std::string(type) + ".exe", GetText(HKEY_CURRENT_USER, key, "TslyCapOld")) << type;
  }
  for (const std::string& type : all)
    if (std::find(existed.begin(), existed.end(), type) == existed.end()) DeleteTree(HKEY_CURRENT_USER, kFileExts, type);
  if (made) DeleteTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", "FileExts");
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry links in users' hives, where their users may make them: the
// uninstall neither follows one nor deletes through one, so the keys of
// HKEY_LOCAL_MACHINE that a link leads to stay whole, and the link stays.

namespace {

constexpr DWORD kCreateLink = 0x00000002;  // REG_OPTION_CREATE_LINK
constexpr DWORD kOpenLinkOption = 0x00000008;
const wchar_t kVictimKey[] = L"SOFTWARE\\Tessaly link victim";

using NtDeleteKeyCall = LONG(WINAPI*)(HANDLE);

// root\path made a link to HKEY_LOCAL_MACHINE\<target> (the 64-bit view).
bool MakeRegistryLink(HKEY root, const std::wstring& path, const std::wstring& target) {
  UniqueRegKey link;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, kCreateLink | REG_OPTION_VOLATILE, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                      nullptr, link.Receive(), nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring name = L"\\Registry\\Machine\\" + target;
  return RegSetValueExW(link.Get(), L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(name.data()),
                        static_cast<DWORD>(name.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The link itself goes, never what it leads to.
void DeleteRegistryLink(HKEY root, const std::wstring& path) {
  UniqueRegKey link;
  if (RegOpenKeyExW(root, path.c_str(), kOpenLinkOption, KEY_ALL_ACCESS, link.Receive()) != ERROR_SUCCESS) return;
  const auto ntDeleteKey = reinterpret_cast<NtDeleteKeyCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDeleteKey")));
  if (ntDeleteKey != nullptr) ntDeleteKey(link.Get());
}

bool VictimIsWhole() {
  UniqueRegKey victim;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVictimKey, 0, KEY_READ | KEY_WOW64_64KEY, victim.Receive()) != ERROR_SUCCESS)
    return false;
  wchar_t value[16] = L"";
  DWORD size = sizeof value;
  UniqueRegKey sub;
  return RegQueryValueExW(victim.Get(), L"Keep", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
             ERROR_SUCCESS &&
         std::wstring(value) == L"me" &&
         RegOpenKeyExW(victim.Get(), L"Tessaly 6\\Options", 0, KEY_READ, sub.Receive()) == ERROR_SUCCESS;
}

struct LinkCase {
  const char* m_pszTestName;
  HKEY m_root;
  const wchar_t* m_pszLink;  // below root: made a link to the victim
  // What the link leads to: a key of the victim's tree.
  const wchar_t* m_pszTarget = kVictimKey;
  // The removal of an installation for the current user alone.
  bool m_bUserRegistration = false;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.m_pszTestName; }

class RegistryLinkTest : public RegistryCleanupTest, public testing::WithParamInterface<LinkCase> {
 protected:
  void SetUp() override {
    RegistryCleanupTest::SetUp();
    UniqueRegKey victim, sub;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kVictimKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, victim.Receive(), nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(victim.Get(), L"Keep", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"me"),
                                            3 * sizeof(wchar_t)));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(victim.Get(), L"Tessaly 6\\Options", 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, sub.Receive(), nullptr));
    ASSERT_TRUE(VictimIsWhole());
  }
  void TearDown() override {
    DeleteRegistryLink(GetParam().m_root, GetParam().m_pszLink);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kVictimKey) + L"\\Tessaly 6\\Options").c_str(), KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kVictimKey) + L"\\Tessaly 6").c_str(), KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kVictimKey, KEY_WOW64_64KEY, 0);
    RegistryCleanupTest::TearDown();
  }
};

}  // namespace

TEST_P(RegistryLinkTest, NothingIsDeletedThroughALinkInAUsersHive) {
  const LinkCase& c = GetParam();
  // The parents of the link exist as plain keys.
  const std::wstring link = c.m_pszLink;
  UniqueRegKey parent;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(c.m_root, link.substr(0, link.rfind(L'\\')).c_str(), 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, parent.Receive(), nullptr));
  parent.Reset();
  ASSERT_TRUE(MakeRegistryLink(c.m_root, link, c.m_pszTarget)) << "Windows refused the link";
  if (c.m_bUserRegistration)
    RemoveRegistryEntries(HKEY_CURRENT_USER, "C:\\Users\\ann\\Tessaly 6");
  else
    RemoveRegistryEntries();
  EXPECT_TRUE(VictimIsWhole()) << "deleted through the link";
  UniqueRegKey still;
  EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(c.m_root, link.c_str(), kOpenLinkOption, KEY_READ, still.Receive()))
      << "the link itself was deleted";
  EXPECT_TRUE(IsRegistryLink(still.Get()));
}

INSTANTIATE_TEST_SUITE_P(
    RegistryCleanup, RegistryLinkTest,
    testing::Values(LinkCase{"OtherUsersProductKey", HKEY_USERS, L".DEFAULT\\SOFTWARE\\Corvantis\\Tessaly 6"},
                    // Tessaly 6 then lies below the link, in HKEY_LOCAL_MACHINE.
                    LinkCase{"OtherUsersMakerKey", HKEY_USERS, L".DEFAULT\\SOFTWARE\\Corvantis"},
                    LinkCase{"OwnProductKey", HKEY_CURRENT_USER, L"SOFTWARE\\Corvantis\\Tessaly 6"},
                    LinkCase{"SubkeyOfTheProductKey", HKEY_USERS, L".DEFAULT\\SOFTWARE\\Corvantis\\Tessaly 6\\Options"},
                    // The user's own uninstall entry, a single delete, led to a key without
                    // subkeys that the delete would take.
                    LinkCase{"OwnUninstallEntry", HKEY_CURRENT_USER,
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaly 6",
                             L"SOFTWARE\\Tessaly link victim\\Tessaly 6\\Options", true}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.m_pszTestName); });
