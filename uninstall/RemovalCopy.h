#pragma once
// The uninstaller's temporary copy of itself, which the first stage starts
// to remove the installation. Started elevated, it runs with an
// administrator's rights, so no one without them may change it between its
// making and its start:
// - elevated, it lies in a folder of its own that only SYSTEM and
//   Administrators may change (a protected descriptor, nothing inherited),
//   made new under Windows' temporary folder, in which users may make
//   folders but not delete or rename another's; the folder is held open
//   without delete sharing, so that it cannot be renamed away, and the
//   copy, once made and read back equal to the program, is held without
//   write or delete sharing until it has started;
// - unelevated, it lies in the user's temporary folder as ever: the user's
//   own programs hold its rights already.
#include "framework/Handles.h"
#include "framework/String.h"

class CRemovalCopy {
 public:
  CRemovalCopy() = default;
  // A copy that never started goes with its folder.
  ~CRemovalCopy();
  CRemovalCopy(const CRemovalCopy&) = delete;
  CRemovalCopy& operator=(const CRemovalCopy&) = delete;

  // Makes the copy of `programPath`; false, with the failure reported, when
  // it cannot be made or is not the program's copy.
  bool Make(const CString& programPath, bool elevated);
  const CString& GetPath() const { return m_strPath; }
  // The folder that holds it.
  const CString& GetFolder() const { return m_strParent; }
  // The copy runs: the file and the folder are let go and stay.
  void Started();

 private:
  bool MakeOwnFolder();
  CString m_strFolder;  // elevated only
  CString m_strPath;
  CString m_strParent;
  UniqueFile m_folder;
  UniqueFile m_file;
  bool m_bStarted = false;
};

// The name that each folder of an elevated copy begins with, under
// Windows' temporary folder.
inline constexpr char kRemovalCopyFolderPrefix[] = "TslUninst.";

// Tests: called with the copy's path once it is made and held, right
// before it starts; null for none.
using RemovalCopyHook = void (*)(const char* copyPath);
void SetRemovalCopyHook(RemovalCopyHook hook);
void RunRemovalCopyHook(const char* copyPath);
