#pragma once
// An installation of the product laid out as the install run leaves it, in
// a folder of "Program Files (x86)": its files and install log with the
// uninstaller, a program group with shortcuts, desktop and startup links,
// the registry entries, the per-user keys, the shortcuts of the product's
// fixed name, and a taken-over image type. The shell folders of all users,
// of the current user and of a second signed-in user (a profile hive of
// its own, with its profile folder "default") point into the test's own
// folders, and the programs it starts get a temporary folder of their
// own whose path holds a blank. Everything is put back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "framework/String.h"
#include "tests/e2e/BuiltPrograms.h"
#include "tests/support/Deadline.h"
#include "tests/e2e/MessageBoxDriver.h"
#include "tests/support/ProductKeys.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/LoadedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/e2e/UninstallRegistry.h"
#include "tests/e2e/UninstallStages.h"

namespace uninstall_e2e {

inline const char kProductKey[] = "SOFTWARE\\Corvantis\\Tessaly 6";
inline const char kMakerKey[] = "SOFTWARE\\Corvantis";
inline const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
inline const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
inline const char kDefaultProfile[] = ".DEFAULT";
inline const char kOtherSid[] = "S-1-5-21-1111-2222-3333-1002";
inline const char kGroupName[] = "Tessaly Capture Tools";

inline const char kUninstalledText[] = "Tessaly 6 has been completely uninstalled from this computer.";
inline const char kTitle[] = "Tessaly Setup";

constexpr DWORD kStageTimeoutMs = 30000;
constexpr DWORD kPaintTimeoutMs = 5000;

class CUninstallFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.IsValid());
    CleanProductKeys(kEveryProductKey);
    ASSERT_NO_FATAL_FAILURE(PointShellFoldersIntoScratch());
    ASSERT_NO_FATAL_FAILURE(GiveProgramsTheirTemporaryFolder());
    ASSERT_NO_FATAL_FAILURE(MakeInstallFolder());
    m_copyFoldersBefore = ListCopyFolders();
  }

  void TearDown() override {
    for (const auto& variable : m_savedEnvironment)
      SetEnvironmentVariableA(variable.first.c_str(), variable.second.empty() ? nullptr : variable.second.c_str());
    for (auto it = m_savedValues.rbegin(); it != m_savedValues.rend(); ++it) it->Restore();
    for (const char* type : {".png", ".jpg"}) DeleteTree(HKEY_CURRENT_USER, kFileExts, type);
    if (m_bMadeFileExts) DeleteTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", "FileExts");
    CleanProductKeys(kEveryProductKey);
    m_other.reset();
    if (!m_strInstallDir.IsEmpty()) RemoveFolderTree(m_strInstallDir);
  }

  // What the install run leaves: the payload's files and the log that names
  // them, the group and links that the log records, and the registry entries.
  void LayOutInstallation() {
    for (const char* file : {"TslyCap6.exe", "TslyCap6.chm", "plugins\\jpeg.dll", "plugins\\tiff.dll"})
      ASSERT_TRUE(MakeInstalledFile(file)) << file;
    ASSERT_TRUE(CopyFileA(GetBuiltSetupPath(), InstallPath("TslUnInst.exe"), FALSE)) << GetBuiltSetupPath().Str();
    ASSERT_TRUE(MakeFolders(GroupFolder()));
    for (const char* link : {"Tessaly 6.lnk", "Tessaly 6 Help.lnk"})
      ASSERT_TRUE(WriteFileBytes(GroupPath(link), "link")) << link;
    ASSERT_TRUE(WriteFileBytes(UserLink("Desktop"), "link"));
    ASSERT_TRUE(WriteFileBytes(UserLink("Startup"), "link"));
    // The uninstaller itself is no record of the payload: the temporary
    // copy deletes it by the path it was given.
    ASSERT_TRUE(WriteFileBytes(InstallPath("TslUnInst.log"),
                              "File Copy: TslyCap6.exe\r\n"
                              "File Copy: TslyCap6.chm\r\n"
                              "Make Dir: plugins\r\n"
                              "File Copy: plugins\\*.dll\r\n"
                              "\r\n"
                              "Made Dir: " + GroupFolder().Str() + "\r\n"
                              "Shell Link: " + GroupPath("Tessaly 6.lnk").Str() + "\r\n"
                              "Shell Link: " + GroupPath("Tessaly 6 Help.lnk").Str() + "\r\n"
                              "Shell Link: " + UserLink("Desktop").Str() + "\r\n"
                              "Shell Link: " + UserLink("Startup").Str() + "\r\n"));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kProductKey, "Path", m_strInstallDir.Str()));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, kProductKey, "AllUsers", "0"));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, std::string(kAppPathsKey) + "\\TslyCap6.exe", nullptr,
                        InstallPath("TslyCap6.exe").Str()));
    ASSERT_TRUE(SetText(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\Tessaly 6", "UninstallString",
                        InstallPath("TslUnInst.exe").Str()));
  }

  // What the product's fixed name catches where no log names it, the keys
  // of other users, the document type, and a taken-over image type beside
  // another program's one.
  void AddLeftoversOfEarlierVersions() {
    ASSERT_TRUE(WriteFileBytes(ShellFolder("common", "Desktop") + "\\Tessaly 6.lnk", "link"));
    ASSERT_TRUE(WriteFileBytes(ShellFolder("common", "Startup") + "\\Tessaly 6.lnk", "link"));
    ASSERT_TRUE(MakeFolders(ShellFolder("common", "Programs") + "\\Tessaly 6"));
    ASSERT_TRUE(WriteFileBytes(ShellFolder("common", "Programs") + "\\Tessaly 6\\Tessaly 6.lnk", "link"));
    ASSERT_TRUE(WriteFileBytes(ShellFolder("default", "Startup") + "\\Tessaly 6.lnk", "link"));
    ASSERT_TRUE(MakeFolders(ShellFolder("user", "Programs") + "\\Tessaly 6"));
    ASSERT_TRUE(WriteFileBytes(ShellFolder("user", "Programs") + "\\Tessaly 6\\Readme.lnk", "link"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, kProductKey, "Window", "0 0 640 480"));
    ASSERT_TRUE(SetText(HKEY_USERS, std::string(kDefaultProfile) + "\\" + kProductKey, "Window", "0 0 640 480"));
    ASSERT_TRUE(SetText(HKEY_CLASSES_ROOT, "TY6.Document\\shell\\open\\command", nullptr, "TslyCap6.exe \"%1\""));
    m_bMadeFileExts = !KeyExists(HKEY_CURRENT_USER, kFileExts);
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.png", "Application", "TslyCap6.exe"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.png", "TslyCapOld", "OtherViewer.exe"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.jpg", "Application", "OtherViewer.exe"));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.jpg", "TslyCapOld", "Leftover.exe"));
  }

  // Everything that the uninstall removes is gone and the neighbours stay;
  // of the installation folder only `remaining` is left (relative paths,
  // folders with a trailing backslash), and with nothing left the folder
  // itself is gone.
  void ExpectInstallationRemoved(const std::vector<std::string>& remaining = {}) {
    if (remaining.empty()) {
      EXPECT_FALSE(PathExists(m_strInstallDir)) << m_strInstallDir.Str();
    } else {
      std::vector<std::string> left;
      for (const auto& entry : TakeSnapshot(m_strInstallDir)) left.push_back(entry.first);
      EXPECT_EQ(remaining, left) << m_strInstallDir.Str();
    }
    EXPECT_FALSE(PathExists(GroupFolder())) << GroupFolder().Str();
    EXPECT_FALSE(PathExists(UserLink("Desktop")));
    EXPECT_FALSE(PathExists(UserLink("Startup")));
    for (const char* owner : {"common", "user", "default"}) {
      SCOPED_TRACE(owner);
      EXPECT_FALSE(PathExists(ShellFolder(owner, "Desktop") + "\\Tessaly 6.lnk"));
      EXPECT_FALSE(PathExists(ShellFolder(owner, "Startup") + "\\Tessaly 6.lnk"));
      EXPECT_FALSE(PathExists(ShellFolder(owner, "Programs") + "\\Tessaly 6"));
      EXPECT_TRUE(PathExists(ShellFolder(owner, "Desktop") + "\\Other.lnk"));
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
      EXPECT_FALSE(KeyExists(root, kProductKey)) << (root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU");
    EXPECT_FALSE(KeyExists(HKEY_USERS, std::string(kDefaultProfile) + "\\" + kProductKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMakerKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "TY6.Document"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kAppPathsKey) + "\\TslyCap6.exe"));
  }

  void ExpectImageTypesGivenBack() {
    EXPECT_EQ("OtherViewer.exe", GetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.png", "Application"));
    EXPECT_EQ("<missing>", GetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.png", "TslyCapOld"));
    EXPECT_EQ("OtherViewer.exe", GetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.jpg", "Application"));
    EXPECT_EQ("Leftover.exe", GetText(HKEY_CURRENT_USER, std::string(kFileExts) + "\\.jpg", "TslyCapOld"));
  }

  // The one "uni*.tmp" file in the programs' temporary folder or, made by
  // an elevated uninstaller, in a folder of its own under Windows'
  // temporary folder that was not there when the test began; empty when
  // there is none or more than one.
  CString FindTemporaryCopy() const {
    std::vector<CString> found;
    std::vector<CString> folders = {m_strTempDir};
    for (const CString& folder : ListCopyFolders()) {
      bool before = false;
      for (const CString& earlier : m_copyFoldersBefore) before = before || earlier.CompareNoCase(folder) == 0;
      if (!before) folders.push_back(folder);
    }
    for (const CString& folder : folders) {
      WIN32_FIND_DATAA entry;
      UniqueFind search(FindFirstFileA(folder + "\\uni*.tmp", &entry));
      if (search) do
          found.push_back(folder + "\\" + entry.cFileName);
        while (FindNextFileA(search.Get(), &entry));
    }
    return found.size() == 1 ? found.front() : CString();
  }

  // The folders of elevated uninstallers' copies: "TslUninst.*" under
  // Windows' temporary folder.
  static std::vector<CString> ListCopyFolders() {
    char windows[MAX_PATH] = "";
    GetSystemWindowsDirectoryA(windows, sizeof windows);
    const CString parent = CString(windows) + "\\Temp";
    std::vector<CString> folders;
    WIN32_FIND_DATAA entry;
    UniqueFind search(FindFirstFileA(parent + "\\TslUninst.*", &entry));
    if (search) do
        folders.push_back(parent + "\\" + entry.cFileName);
      while (FindNextFileA(search.Get(), &entry));
    return folders;
  }

  // The temporary copy run by hand, as the first stage would start it.
  CString MakeTemporaryCopy() const {
    const CString copy = m_strTempDir + "\\uni1A2B.tmp";
    return CopyFileA(GetBuiltSetupPath(), copy, FALSE) ? copy : CString();
  }

  CString InstallPath(const char* relative) const { return m_strInstallDir + "\\" + relative; }
  CString ShellFolder(const char* owner, const char* name) const {
    return m_scratch.GetPathOf(CString(owner) + "\\" + name);
  }
  CString GroupFolder() const { return ShellFolder("user", "Programs") + "\\" + kGroupName; }
  CString GroupPath(const char* link) const { return GroupFolder() + "\\" + link; }
  CString UserLink(const char* folder) const { return ShellFolder("user", folder) + "\\Tessaly 6.lnk"; }

  bool MakeInstalledFile(const char* relative) const {
    const CString path = InstallPath(relative);
    return MakeFolders(path.Left(path.ReverseFind('\\'))) && WriteFileBytes(path, relative);
  }

  CScratchFolder m_scratch;
  std::unique_ptr<CLoadedProfile> m_other;  // the second signed-in user
  CString m_strInstallDir;  // in "Program Files (x86)", without a trailing backslash
  CString m_strTempDir;     // the started programs' temporary folder
  std::vector<CString> m_copyFoldersBefore;

 private:
  void PointShellFolder(HKEY root, const std::string& key, const char* name, const CString& folder) {
    m_savedValues.emplace_back(root, key, name);
    ASSERT_TRUE(MakeFolders(folder)) << folder.Str();
    ASSERT_TRUE(WriteFileBytes(folder + "\\Other.lnk", "another program's link"));
    ASSERT_TRUE(SetText(root, key, name, folder.Str())) << key << " " << name;
  }

  void PointShellFoldersIntoScratch() {
    m_other = std::make_unique<CLoadedProfile>(kOtherSid, m_scratch.GetPathOf("other.hive").Str(),
                                               m_scratch.GetPathOf("default").Str());
    ASSERT_TRUE(m_other->IsLoaded());
    for (const char* name : {"Programs", "Desktop", "Startup"}) {
      // The shell rewrites the "Shell Folders" values from "User Shell
      // Folders" whenever it looks a folder up, also while a link is made.
      for (const char* key : {kUserShellFolders, kShellFolders})
        ASSERT_NO_FATAL_FAILURE(PointShellFolder(HKEY_LOCAL_MACHINE, key, (std::string("Common ") + name).c_str(),
                                                 ShellFolder("common", name)));
      ASSERT_NO_FATAL_FAILURE(PointShellFolder(HKEY_CURRENT_USER, kUserShellFolders, name, ShellFolder("user", name)));
      ASSERT_NO_FATAL_FAILURE(PointShellFolder(HKEY_CURRENT_USER, kShellFolders, name, ShellFolder("user", name)));
      const CString otherFolder = ShellFolder("default", name);
      ASSERT_TRUE(MakeFolders(otherFolder)) << otherFolder.Str();
      ASSERT_TRUE(WriteFileBytes(otherFolder + "\\Other.lnk", "another program's link"));
      ASSERT_TRUE(m_other->SetShellFolder(name, otherFolder.Str()));
    }
  }

  void GiveProgramsTheirTemporaryFolder() {
    m_strTempDir = m_scratch.GetPathOf("temp folder");
    ASSERT_TRUE(MakeFolders(m_strTempDir));
    for (const char* variable : {"TMP", "TEMP"}) {
      char value[MAX_PATH * 2] = "";
      const DWORD length = GetEnvironmentVariableA(variable, value, sizeof value);
      m_savedEnvironment.emplace_back(variable, length > 0 && length < sizeof value ? value : "");
      ASSERT_TRUE(SetEnvironmentVariableA(variable, m_strTempDir));
    }
  }

  void MakeInstallFolder() {
    const std::string programFiles =
        GetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    ASSERT_NE("<missing>", programFiles);
    CString name;
    name.Format("\\Tessaly 6 test %lu-%lu", GetCurrentProcessId(), GetTickCount());
    m_strInstallDir = CString(programFiles.c_str()) + name;
    ASSERT_TRUE(MakeFolders(m_strInstallDir)) << m_strInstallDir.Str();
  }

  std::vector<CSavedValue> m_savedValues;
  std::vector<std::pair<std::string, std::string>> m_savedEnvironment;
  bool m_bMadeFileExts = false;
};

}  // namespace uninstall_e2e
