#include "wizard/AgreementDlg.h"

#include <climits>

#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/SetupSettings.h"
#include "framework/Handles.h"
#include "res/resource.h"

namespace {
// The file's bytes exactly as they are; empty when it cannot be read whole.
CString ReadWholeFile(const char* path) {
  UniqueFile file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > INT_MAX) return CString();
  const int nSize = static_cast<int>(size.QuadPart);
  CString text;
  char* buffer = text.GetBuffer(nSize);
  int nRead = 0;
  DWORD got = 0;
  while (nRead < nSize && ::ReadFile(file.Get(), buffer + nRead, static_cast<DWORD>(nSize - nRead), &got, nullptr) &&
         got > 0)
    nRead += static_cast<int>(got);
  text.ReleaseBuffer(nRead);  // keeps zero bytes: the length is the count read
  return text;
}
}  // namespace

CAgreementDlg::CAgreementDlg(const CSetupSettings& settings) : CDialog(IDD_AGREEMENT), m_settings(settings) {}

CAgreementDlg::~CAgreementDlg() = default;

void CAgreementDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_AGREEMENT_TEXT, m_wndText);
  DDX_Text(pDX, IDC_AGREEMENT_TEXT, m_strText);
}

BOOL CAgreementDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Beside setup.exe, whatever folder setup was started in.
  m_strText = ReadWholeFile(JoinPath(m_settings.m_strSourceDir, kAgreementName));
  UpdateData(FALSE);
  m_wndText.SetSel(-1, 0);
  SetWindowPos(&wndTop, 4, 4, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateData(FALSE);
  return FALSE;  // Next ("Yes") keeps the focus
}
