#include "wizard/GroupDlg.h"

#include "core/LoggedBox.h"
#include "core/SetupSettings.h"
#include "core/ShellFolders.h"
#include "framework/MessageBox.h"
#include "res/resource.h"

namespace {

// The folder's own name, lower-cased: the part after the last backslash.
CString LowerLastComponent(CString path) {
  path = path.Mid(path.ReverseFind('\\') + 1);
  path.MakeLower();
  return path;
}
}  // namespace

CGroupDlg::CGroupDlg(CSetupSettings& settings) : CDialog(IDD_GROUP), m_settings(settings) {}

CGroupDlg::~CGroupDlg() = default;

void CGroupDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_GROUP, m_wndGroup);
  DDX_Check(pDX, IDC_AUTOSTART, m_nAutoStartCheck);
  DDX_Check(pDX, IDC_DESKTOP_ICON, m_nDesktopIconCheck);
  DDX_Text(pDX, IDC_GROUP, m_strGroup);
}

BOOL CGroupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nAutoStartCheck = m_settings.m_bAutoStart;
  m_nDesktopIconCheck = m_settings.m_bDesktopIcon;
  m_strGroup = m_settings.m_strGroupName;
  UpdateData(FALSE);
  return TRUE;
}

BOOL CGroupDlg::DestroyWindow() {
  if (!UpdateData(TRUE)) return FALSE;
  m_strGroup.TrimLeft();
  m_strGroup.TrimRight();
  if (m_strGroup.GetLength() < 3) {
    ShowLoggedBox(IDS_GROUP_TOO_SHORT, MB_OK);
    return FALSE;
  }
  CString strLowerGroup = m_strGroup;
  strLowerGroup.MakeLower();
  // Shortcuts in a group named like the Startup folder would start with Windows.
  const CString strUserStartup = LowerLastComponent(ReadShellFolder(ShellFolder::kStartup, false));
  const CString strCommonStartup = LowerLastComponent(ReadShellFolder(ShellFolder::kStartup, true));
  if (strLowerGroup == strUserStartup || strLowerGroup == strCommonStartup) {
    ShowLoggedBox(IDS_GROUP_IS_STARTUP, MB_OK);
    return FALSE;
  }
  m_settings.m_bAutoStart = m_nAutoStartCheck;
  m_settings.m_bDesktopIcon = m_nDesktopIconCheck;
  m_settings.m_strGroupName = m_strGroup;
  return CDialog::DestroyWindow();
}
