#pragma once
// The setup wizard: a modal frame with Back, Next and Cancel and a side
// picture, showing one page at a time (welcome, agreement, folder, group,
// ready), which runs the installation on its last page.
#include <memory>

#include "core/InstallOutcome.h"
#include "core/InstallProgress.h"
#include "core/SetupSettings.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/GdiHandles.h"
#include "framework/String.h"
#include "wizard/FolderDlg.h"

// The installation that the ready page runs, on the settings the pages have
// filled in. The wizard does not know how to install: its owner tells it.
// The routine tells the wizard its progress as it goes.
using InstallRoutine = InstallOutcome (*)(CSetupSettings& settings, CInstallProgress* progress);

class CSetupDlg : public CDialog {
 public:
  // The pages fill in settings, which the installation then runs on; the
  // record must outlive the wizard. measureSpace, when given, lets the
  // folder page refuse a destination that the installation does not fit.
  // startElevated, when given, is offered on the folder page to a person
  // without administrator rights who chooses "Install for All Users"; once
  // it has started setup again, the wizard ends with kHandedOverResult.
  CSetupDlg(CSetupSettings& settings, InstallRoutine runInstall, SpaceRoutine measureSpace = nullptr,
            ElevationRoutine startElevated = nullptr);

  static constexpr int kHandedOverResult = IDABORT;
  ~CSetupDlg() override;

  // What the installation on the ready page achieved; read after Finish.
  const InstallOutcome& GetInstallOutcome() const { return m_outcome; }

  const AFX_MSGMAP* GetMessageMap() const override;
  void OnBack();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Leaves the current page for the next position; false when the page
  // refused to be left.
  bool Advance();
  void ShowPlacedPage();
  void KeepSeparatorOverPage();
  void ScaleSidePicture();
  void FitPictureControl();
  void RunInstallation();
  void FinishWizard();

  CButton m_btnCancel;
  CStatic m_wndPicture;
  UniqueGdiObject m_sidePicture;  // the side picture at the screen's scale, when not 100 %
  CButton m_btnBack;
  CButton m_btnNext;
  int m_nPage = -1;
  std::unique_ptr<CDialog> m_pPage;
  CString m_strTitle;
  // The captions Next and Cancel have in the frame's template, put back
  // whenever the agreement page has changed them.
  CString m_strNextCaption;
  CString m_strCancelCaption;
  CSetupSettings& m_settings;
  InstallRoutine m_runInstall;
  SpaceRoutine m_measureSpace;
  ElevationRoutine m_startElevated;
  InstallOutcome m_outcome;
};
