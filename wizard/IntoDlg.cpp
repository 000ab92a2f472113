#include "wizard/IntoDlg.h"

#include "core/SetupSettings.h"
#include "res/resource.h"

CIntoDlg::CIntoDlg() : CDialog(IDD_INTO) {}

CIntoDlg::~CIntoDlg() = default;

void CIntoDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_VERSION, m_wndVersion); }

BOOL CIntoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The label's own text is the format: major, minor, build and the beta text.
  CString strFormat;
  m_wndVersion.GetWindowText(strFormat);
  CString strBeta;
  if (SetupSettings.m_nVerRevision != 0) strBeta.Format("Beta %d", SetupSettings.m_nVerRevision);
  CString strLabel;
  strLabel.Format(strFormat, SetupSettings.m_nVerMajor, SetupSettings.m_nVerMinor, SetupSettings.m_nVerBuild,
                  strBeta.GetString());
  m_wndVersion.SetWindowText(strLabel);
  return TRUE;
}
