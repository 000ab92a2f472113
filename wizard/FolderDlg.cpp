#include "wizard/FolderDlg.h"

#include <shlobj.h>

#include "core/Elevation.h"
#include "core/FolderWriteProbe.h"
#include "core/LoggedBox.h"
#include "core/PathExists.h"
#include "core/PathHelpers.h"
#include "core/ProductNames.h"
#include "core/SetupLog.h"
#include "core/SetupSettings.h"
#include "framework/Handles.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"
#include "res/resource.h"
#include "wizard/FolderEntries.h"

namespace {
// The browser's item list, freed with the shell's allocator.
struct ItemListTraits {
  static LPITEMIDLIST Invalid() { return nullptr; }
  static void Close(LPITEMIDLIST list) {
    ComPtr<IMalloc> allocator;
    if (SUCCEEDED(::SHGetMalloc(reinterpret_cast<IMalloc**>(allocator.ReceiveVoid())))) allocator->Free(list);
  }
};
using UniqueItemList = UniqueResource<LPITEMIDLIST, ItemListTraits>;

// BCM_SETSHIELD, which the headers of the Windows we build for leave out:
// the elevation shield on a button, as Windows' own dialogs show it on the
// button that needs administrator rights (Vista on; older Windows ignores it).
constexpr UINT kSetShield = 0x160C;

void SetNextShield(const CWnd& page, bool shown) {
  const HWND next = ::GetDlgItem(::GetParent(page.GetSafeHwnd()), IDOK);
  if (next != nullptr) ::SendMessageA(next, kSetShield, 0, shown ? TRUE : FALSE);
}
}  // namespace

CFolderDlg::CFolderDlg(CSetupSettings& settings, ElevationRoutine startElevated)
    : CDialog(IDD_FOLDER),
      m_settings(settings),
      m_startElevated(startElevated),
      m_bFolderChosen(!settings.m_strChosenDir.IsEmpty()) {}

CFolderDlg::~CFolderDlg() = default;

const AFX_MSGMAP* CFolderDlg::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(IDC_BROWSE, &CFolderDlg::OnBrowse),
                                             OnCommandEntry(IDC_CURRENT_USER, &CFolderDlg::UpdateNextShield),
                                             OnCommandEntry(IDC_ALL_USERS, &CFolderDlg::UpdateNextShield),
                                             {0, nullptr}};
  static const AFX_MSGMAP map = {CDialog::GetMessageMap(), entries};
  return &map;
}

void CFolderDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_FOLDER, m_wndFolder);
  DDX_Radio(pDX, IDC_CURRENT_USER, m_nInstallFor);
}

BOOL CFolderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* note = GetDlgItem(IDC_FOLDER_NOTE)) note->GetWindowText(m_strNote);
  UpdateFolderNote();
  m_wndFolder.SetWindowText(m_settings.m_strInstallDir);
  m_nInstallFor = m_settings.m_bAllUsers;
  UpdateData(FALSE);
  UpdateNextShield();
  return TRUE;
}

BOOL CFolderDlg::DestroyWindow() {
  UpdateData(TRUE);
  m_settings.m_bAllUsers = m_nInstallFor == 1 ? 1 : 0;
  SetNextShield(*this, false);
  return CDialog::DestroyWindow();
}

bool CFolderDlg::OffersElevation() const {
  return m_startElevated != nullptr && !m_settings.m_bElevatedStart && !IsProcessElevated();
}

void CFolderDlg::UpdateNextShield() {
  const CWnd* allUsers = GetDlgItem(IDC_ALL_USERS);
  const bool allUsersChosen =
      allUsers != nullptr && ::SendMessageA(allUsers->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  SetNextShield(*this, allUsersChosen && OffersElevation());
}

bool CFolderDlg::MayGoOn(SpaceRoutine measureSpace) {
  UpdateData(TRUE);
  if (!MayInstallForScope(m_nInstallFor == 1)) {
    // Once only: a start through the prompt that still lacks the rights says so.
    if (OffersElevation() &&
        m_startElevated(m_settings, m_bFolderChosen ? m_settings.m_strInstallDir : CString(), ::GetParent(m_hWnd))) {
      m_settings.m_bHandedOver = 1;
      return false;
    }
    ShowLoggedBox(IDS_ALL_USERS_NEEDS_ADMIN, MB_OK);
    return false;
  }
  const FolderWriteProbe probe = ProbeFolderWrite(m_settings.m_strInstallDir);
  if (!probe.CanWrite()) {
    ReportFailure("write a probe file in", probe.m_strFolder, probe.m_nError);
    CString text;
    text.Format(static_cast<const char*>(AfxLoadString(IDS_FOLDER_NOT_WRITABLE)), probe.m_strFolder.GetString());
    ShowLoggedBox(text, nullptr, MB_OK, false, IDOK);
    return false;
  }
  if (measureSpace == nullptr) return true;
  const InstallSpace space = measureSpace(m_settings);
  if (space.Fits()) return true;
  CString needed, free, text;
  FormatSpaceFigures(space.m_nNeeded, space.m_nFree, needed, free);
  text.Format(static_cast<const char*>(AfxLoadString(IDS_NOT_ENOUGH_SPACE)), needed.GetString(), free.GetString());
  ShowLoggedBox(text, nullptr, MB_OK, false, IDOK);
  return false;
}

void CFolderDlg::UpdateFolderNote() {
  CWnd* note = GetDlgItem(IDC_FOLDER_NOTE);
  if (note == nullptr) return;
  const bool holdsThisVersion = PathExists(JoinPath(m_settings.m_strInstallDir, kMainProgramName));
  if (!m_settings.m_bFreshInstall && holdsThisVersion)
    note->SetWindowText(AfxLoadString(IDS_PREVIOUS_COPY));
  else
    note->SetWindowText(m_strNote);
}

void CFolderDlg::OnBrowse() {
  const CString strTitle = AfxLoadString(IDS_BROWSE_TITLE);
  char displayName[MAX_PATH] = "";
  BROWSEINFOA info = {};
  info.hwndOwner = m_hWnd;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = strTitle;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
  info.lpfn = &CFolderDlg::BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(this);

  // The browser can select the destination only while it exists. Only a
  // folder made here goes again: one that was there stays as it was.
  const bool madeForBrowser = ::CreateDirectoryA(m_settings.m_strInstallDir, nullptr) != FALSE;
  UniqueItemList chosen(::SHBrowseForFolderA(&info));
  if (madeForBrowser) ::RemoveDirectoryA(m_settings.m_strInstallDir);
  if (!chosen) return;

  char path[MAX_PATH] = "";
  if (!::SHGetPathFromIDListA(chosen.Get(), path)) return;
  TakeBrowsedFolder(path);
}

bool CFolderDlg::TakeBrowsedFolder(CString strFolder) {
  // The chosen folder is the user's, even an empty one: it is left as it is.
  if (PathExists(JoinPath(strFolder, kVersion4ProgramName)) || PathExists(JoinPath(strFolder, kVersion5ProgramName))) {
    ShowLoggedBox(IDS_OLD_VERSION_FOLDER, MB_OK);
    return false;
  }
  if (!PathExists(JoinPath(strFolder, kMainProgramName)) && CountFolderEntries(strFolder) > 0)
    strFolder = JoinPath(strFolder, kProductFolderName);
  m_settings.m_strInstallDir = strFolder;
  m_bFolderChosen = true;
  m_wndFolder.SetWindowText(strFolder);
  UpdateFolderNote();
  return true;
}

int CALLBACK CFolderDlg::BrowseCallback(HWND hWnd, UINT message, LPARAM, LPARAM lpData) {
  const auto& page = *reinterpret_cast<const CFolderDlg*>(lpData);
  switch (message) {
    case BFFM_INITIALIZED:
      ::SendMessageA(hWnd, BFFM_SETSELECTIONA, TRUE,
                     reinterpret_cast<LPARAM>(page.m_settings.m_strInstallDir.GetString()));
      return 0;
    case BFFM_VALIDATEFAILEDA:
      ShowLoggedBox(IDS_INVALID_FOLDER, MB_OK);
      return 1;  // keeps the browser open
    default:
      return 0;
  }
}
