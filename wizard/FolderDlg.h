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

// Starts setup again with administrator rights, through Windows' prompt,
// with the choices in settings and the folder chosen on the page (empty:
// none); true when it started. The wizard does not know how: its owner
// tells it.
using ElevationRoutine = bool (*)(const CSetupSettings& settings, const CString& chosenFolder, HWND owner);

class CFolderDlg : public CDialog {
 public:
  // startElevated, when given, is offered to a person without administrator
  // rights who chooses "Install for All Users".
  explicit CFolderDlg(CSetupSettings& settings, ElevationRoutine startElevated = nullptr);
  ~CFolderDlg() override;

  const AFX_MSGMAP* GetMessageMap() const override;
  // Stores the scope; the page never refuses to be left.
  BOOL DestroyWindow() override;

  // On Next: an installation for all users needs administrator rights, the
  // destination (or the nearest folder above it that exists) must take a
  // new file, and the installation must fit on its volume (when a routine
  // is given to count it); otherwise the user is told so and stays on the
  // page. False then. Without the rights, setup is first started again
  // elevated where that is offered; when it started, m_bHandedOver is set
  // and the wizard is to end.
  bool MayGoOn(SpaceRoutine measureSpace = nullptr);

  // Elevation is offered: a routine is given, this process lacks the
  // rights, and it is no start through the prompt already.
  bool OffersElevation() const;
  // Next carries the shield while "All Users" is chosen and elevation is offered.
  void UpdateNextShield();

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
  ElevationRoutine m_startElevated = nullptr;
  bool m_bFolderChosen = false;  // by Browse, or before a start through the prompt
};
