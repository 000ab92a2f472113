#pragma once
// Shell folders and links for tests: the "Shell Folders" values pointed at
// a test's own folders and put back afterwards, and saved links read back
// as the shell reads them.
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Handles.h"
#include "tests/support/SavedValueJournal.h"

namespace shell_folders {

inline const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The shell writes the current user's "Shell Folders" values anew from these
// whenever it looks a folder up, also while a link is made: a test points
// both at its own folders.
inline const char kUserShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

struct ShellFolderValue {
  HKEY root;
  const char* key;
  const char* name;
};
inline const ShellFolderValue kShellFolderValues[] = {
    {HKEY_CURRENT_USER, kShellFoldersKey, "Programs"},
    {HKEY_CURRENT_USER, kShellFoldersKey, "Desktop"},
    {HKEY_CURRENT_USER, kShellFoldersKey, "Startup"},
    {HKEY_CURRENT_USER, kUserShellFoldersKey, "Programs"},
    {HKEY_CURRENT_USER, kUserShellFoldersKey, "Desktop"},
    {HKEY_CURRENT_USER, kUserShellFoldersKey, "Startup"},
    {HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Programs"},
    {HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Desktop"},
    {HKEY_LOCAL_MACHINE, kShellFoldersKey, "Common Startup"},
};

// The key where the program reads it: HKLM "Software" in the 32-bit view.
inline UniqueRegKey OpenFoldersKey(HKEY root, const char* keyPath) {
  UniqueRegKey key;
  RegCreateKeyExA(root, keyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr,
                  key.Receive(), nullptr);
  return key;
}

inline void SetFolderValue(HKEY root, const char* keyPath, const char* name, const std::string& path) {
  UniqueRegKey key = OpenFoldersKey(root, keyPath);
  ASSERT_TRUE(key.IsValid());
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                          static_cast<DWORD>(path.size() + 1)));
}

inline void SetShellFolder(HKEY root, const char* name, const std::string& path) {
  SetFolderValue(root, kShellFoldersKey, name, path);
  if (root == HKEY_CURRENT_USER) SetFolderValue(root, kUserShellFoldersKey, name, path);
}

inline void DeleteShellFolder(HKEY root, const char* name) {
  RegDeleteValueA(OpenFoldersKey(root, kShellFoldersKey).Get(), name);
}

// A folder value as it was before the test, put back afterwards.
struct SavedValue {
  ShellFolderValue value;
  bool present = false;
  DWORD type = REG_SZ;
  std::vector<BYTE> data;
};

inline SavedValue SaveValue(const ShellFolderValue& value) {
  SavedValue saved;
  saved.value = value;
  UniqueRegKey key = OpenFoldersKey(value.root, value.key);
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), value.name, nullptr, &saved.type, nullptr, &size) != ERROR_SUCCESS) {
    saved_values::Journal(value.root, KEY_WOW64_32KEY, value.key, value.name, false, saved.type, {});
    return saved;
  }
  saved.data.resize(size);
  saved.present =
      RegQueryValueExA(key.Get(), value.name, nullptr, &saved.type, saved.data.data(), &size) == ERROR_SUCCESS;
  if (!saved.present) saved.data.clear();
  saved_values::Journal(value.root, KEY_WOW64_32KEY, value.key, value.name, saved.present, saved.type, saved.data);
  return saved;
}

inline void RestoreValue(const SavedValue& saved) {
  UniqueRegKey key = OpenFoldersKey(saved.value.root, saved.value.key);
  if (saved.present)
    RegSetValueExA(key.Get(), saved.value.name, 0, saved.type, saved.data.data(), static_cast<DWORD>(saved.data.size()));
  else
    RegDeleteValueA(key.Get(), saved.value.name);
  saved_values::Forget(saved.value.root, KEY_WOW64_32KEY, saved.value.key, saved.value.name);
}

struct LinkContents {
  bool loaded = false;
  std::string path;
  std::string workingDir;
  std::string description = "<unread>";
  std::string arguments = "<unread>";
};

// Loads a saved link back as the shell would.
inline LinkContents ReadLink(const std::string& linkPath) {
  LinkContents contents;
  const HRESULT init = CoInitialize(nullptr);
  {
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    WCHAR widePath[1024];
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   link.ReceiveVoid())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())) &&
        MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, 1024) != 0 &&
        SUCCEEDED(file->Load(widePath, STGM_READ))) {
      char buffer[1024];
      contents.loaded = true;
      if (link->GetPath(buffer, sizeof buffer, nullptr, SLGP_RAWPATH) == S_OK) contents.path = buffer;
      if (SUCCEEDED(link->GetWorkingDirectory(buffer, sizeof buffer))) contents.workingDir = buffer;
      if (SUCCEEDED(link->GetDescription(buffer, sizeof buffer))) contents.description = buffer;
      if (SUCCEEDED(link->GetArguments(buffer, sizeof buffer))) contents.arguments = buffer;
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return contents;
}

}  // namespace shell_folders

using shell_folders::LinkContents;
using shell_folders::ReadLink;

// Points the user's and the all-users Programs, Desktop and Startup folders
// at root\user\... and root\common\... (which must exist) for the life of
// the object, and puts every value back afterwards.
class CTestShellFolders {
 public:
  explicit CTestShellFolders(const std::string& root) : m_root(root) {
    using namespace shell_folders;
    for (const ShellFolderValue& value : kShellFolderValues) m_saved.push_back(SaveValue(value));
    SetShellFolder(HKEY_CURRENT_USER, "Programs", UserPrograms());
    SetShellFolder(HKEY_CURRENT_USER, "Desktop", UserDesktop());
    SetShellFolder(HKEY_CURRENT_USER, "Startup", UserStartup());
    SetShellFolder(HKEY_LOCAL_MACHINE, "Common Programs", CommonPrograms());
    SetShellFolder(HKEY_LOCAL_MACHINE, "Common Desktop", CommonDesktop());
    SetShellFolder(HKEY_LOCAL_MACHINE, "Common Startup", CommonStartup());
  }
  ~CTestShellFolders() {
    for (const shell_folders::SavedValue& saved : m_saved) shell_folders::RestoreValue(saved);
  }
  CTestShellFolders(const CTestShellFolders&) = delete;
  CTestShellFolders& operator=(const CTestShellFolders&) = delete;

  std::string UserPrograms() const { return m_root + "\\user\\Programs"; }
  std::string UserDesktop() const { return m_root + "\\user\\Desktop"; }
  std::string UserStartup() const { return m_root + "\\user\\Startup"; }
  std::string CommonPrograms() const { return m_root + "\\common\\Programs"; }
  std::string CommonDesktop() const { return m_root + "\\common\\Desktop"; }
  std::string CommonStartup() const { return m_root + "\\common\\Startup"; }

 private:
  std::string m_root;
  std::vector<shell_folders::SavedValue> m_saved;
};
