#include "wizard/IntoDlg.h"

#include "core/SetupSettings.h"
#include "res/resource.h"

CIntoDlg::CIntoDlg(const CSetupSettings& settings) : CDialog(IDD_INTO), m_settings(settings) {}

CIntoDlg::~CIntoDlg() = default;

void CIntoDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_VERSION, m_wndVersion); }

BOOL CIntoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The label's own text is the format: major, minor, build and the beta text.
  CString strFormat;
  m_wndVersion.GetWindowText(strFormat);
  CString strBeta;
  if (m_settings.m_nVerRevision != 0) strBeta.Format("Beta %d", m_settings.m_nVerRevision);
  CString strLabel;
  strLabel.Format(strFormat, m_settings.m_nVerMajor, m_settings.m_nVerMinor, m_settings.m_nVerBuild,
                  strBeta.GetString());
  m_wndVersion.SetWindowText(strLabel);
  return TRUE;
}
