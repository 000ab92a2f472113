#pragma once
// The destination folder page: installation for the current user or for all
// users, and the destination folder, which Browse changes at once.
#include <windows.h>

#include "core/InstallSpace.h"
#include "core/SetupSettings.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

// How much room the installation needs on the destination's volume and how
// much it has. The wizard does not know how to count: its owner tells it.
using SpaceRoutine = InstallSpace (*)(const CSetupSettings& settings);

class CFolderDlg : public CDialog {
 public:
  explicit CFolderDlg(CSetupSettings& settings);
  ~CFolderDlg() override;

  const AFX_MSGMAP* GetMessageMap() const override;
  // Stores the scope; the page never refuses to be left.
  BOOL DestroyWindow() override;

  // On Next: an installation for all users needs administrator rights, the
  // destination (or the nearest folder above it that exists) must take a
  // new file, and the installation must fit on its volume (when a routine
  // is given to count it); otherwise the user is told so and stays on the
  // page. False then.
  bool MayGoOn(SpaceRoutine measureSpace = nullptr);

  void OnBrowse();
  // Takes a folder the browser returned as the destination, unless it holds
  // version 4 or 5; a folder with other contents gets a "Tessaly 6" subfolder.
  // False when the folder was refused.
  bool TakeBrowsedFolder(CString strFolder);
  // The note warns when the destination already holds this version.
  void UpdateFolderNote();
  static int CALLBACK BrowseCallback(HWND hWnd, UINT message, LPARAM lParam, LPARAM lpData);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CString m_strNote;
  CStatic m_wndFolder;
  int m_nInstallFor = -1;
  CSetupSettings& m_settings;
};
