#include "wizard/SetupDlg.h"

#include "res/resource.h"

// The pages are not built yet: the frame alone, on its template.
CSetupDlg::CSetupDlg() : CDialog(IDD_SETUP_DIALOG) {}

CSetupDlg::~CSetupDlg() = default;
