#pragma once
// What the wizard's tests share: the settings record put back after each
// test, a current directory of the test's own (never where the agreement
// page looks for "agreement.txt"), and a frame window to open single pages in.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "core/SetupSettings.h"
#include "framework/Dialog.h"
#include "framework/ResourceString.h"
#include "res/resource.h"
#include "tests/win/RemovalTestSupport.h"
#include "tests/support/ShellFolders.h"

namespace wizard_test {

inline std::string StringOf(UINT id) { return AfxLoadString(id).Str(); }

// The process's current directory, moved to a folder and put back.
class CCurrentDirectory {
 public:
  explicit CCurrentDirectory(const std::string& folder) {
    GetCurrentDirectoryA(sizeof m_saved, m_saved);
    SetCurrentDirectoryA(folder.c_str());
  }
  ~CCurrentDirectory() { SetCurrentDirectoryA(m_saved); }
  CCurrentDirectory(const CCurrentDirectory&) = delete;
  CCurrentDirectory& operator=(const CCurrentDirectory&) = delete;

 private:
  char m_saved[MAX_PATH] = "";
};

// A shown, modeless window on the frame's template, to hold one page.
class CPageHost : public CDialog {
 public:
  CPageHost() : CDialog(IDD_SETUP_DIALOG) {
    Create(IDD_SETUP_DIALOG);
    ShowWindow(SW_SHOW);
  }
};

// The "Startup" and "Common Startup" folder values set (null: removed) for
// the life of the object, and put back afterwards.
class CStartupFolders {
 public:
  CStartupFolders(const char* userStartup, const char* commonStartup)
      : m_user(shell_folders::SaveValue(User())), m_common(shell_folders::SaveValue(Common())) {
    Set(User(), userStartup);
    Set(Common(), commonStartup);
  }
  ~CStartupFolders() {
    shell_folders::RestoreValue(m_common);
    shell_folders::RestoreValue(m_user);
  }
  CStartupFolders(const CStartupFolders&) = delete;
  CStartupFolders& operator=(const CStartupFolders&) = delete;

 private:
  static shell_folders::ShellFolderValue User() {
    return {HKEY_CURRENT_USER, shell_folders::kShellFoldersKey, "Startup"};
  }
  static shell_folders::ShellFolderValue Common() {
    return {HKEY_LOCAL_MACHINE, shell_folders::kShellFoldersKey, "Common Startup"};
  }
  static void Set(const shell_folders::ShellFolderValue& value, const char* path) {
    if (path != nullptr)
      shell_folders::SetFolderValue(value.root, value.key, value.name, path);
    else
      RegDeleteValueA(shell_folders::OpenFoldersKey(value.root, value.key).Get(), value.name);
  }

  shell_folders::SavedValue m_user;
  shell_folders::SavedValue m_common;
};

// A fresh tree with its settings: a first installation of version 6.2.1.0
// into tree\app\Tessaly 6, which does not exist yet.
class WizardTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tree.IsValid());
    m_settings = CSetupSettings();
    m_settings.m_strInstallDir = InstallDir().c_str();
    m_settings.m_strSourceDir = m_tree.PathOf("setup").c_str();
    m_settings.m_strGroupName = "Tessaly 6";
    m_settings.m_bFreshInstall = 1;
    m_settings.m_nVerMajor = 6;
    m_settings.m_nVerMinor = 2;
    m_settings.m_nVerBuild = 1;
  }

  std::string InstallDir() const { return m_tree.PathOf("app\\Tessaly 6"); }

  CSetupSettings m_settings;
  CTempTree m_tree;
};

}  // namespace wizard_test
