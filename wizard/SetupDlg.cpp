#include "wizard/SetupDlg.h"

#include "core/LoggedBox.h"
#include "core/SetupSettings.h"
#include "framework/CommonControls.h"
#include "framework/MessageBox.h"
#include "framework/ResourceString.h"
#include "framework/ScaledBitmap.h"
#include "res/resource.h"
#include "wizard/AgreementDlg.h"
#include "wizard/FolderDlg.h"
#include "wizard/GroupDlg.h"
#include "wizard/InstallProgressView.h"
#include "wizard/IntoDlg.h"
#include "wizard/StartDlg.h"

namespace {
// Positions of the wizard, in the order the user meets them.
enum WizardPosition {
  kWelcome = 0,
  kAgreement = 1,
  kFolder = 2,
  kGroup = 3,
  kReady = 4,
  kInstalled = 5,
};

template <class TPage, class... TArgs>
std::unique_ptr<CDialog> OpenPage(UINT nIDTemplate, CWnd* pFrame, TArgs&... args) {
  auto page = std::make_unique<TPage>(args...);
  page->Create(nIDTemplate, pFrame);
  return page;
}

void ShowItem(CWnd& page, int nID, int nCmdShow) {
  if (CWnd* item = page.GetDlgItem(nID)) item->ShowWindow(nCmdShow);
}

void SetItemText(CWnd& page, int nID, UINT nIDText) {
  if (CWnd* item = page.GetDlgItem(nID)) item->SetWindowText(AfxLoadString(nIDText));
}

bool IsItemChecked(CWnd& page, int nID) {
  CWnd* item = page.GetDlgItem(nID);
  return item != nullptr && item->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

// The scale bitmap 101 is drawn for: 100 %.
constexpr int kPictureDpi = 96;

HWND ItemOf(CWnd& page, int nID) {
  CWnd* item = page.GetDlgItem(nID);
  return item != nullptr ? item->m_hWnd : nullptr;
}

// The close box greyed while the run cannot be left, and back afterwards.
void EnableCloseBox(CWnd& frame, bool enable) {
  if (HMENU menu = ::GetSystemMenu(frame.m_hWnd, FALSE))
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// The text that tells the user how the installation went.
UINT InstallResultText(const InstallOutcome& outcome) {
  if (!outcome.m_bAllPlaced) return IDS_INSTALL_INCOMPLETE;
  if (outcome.m_bRestartNeeded) return IDS_RESTART_NEEDED;
  return IDS_INSTALLED;
}
}  // namespace

CSetupDlg::CSetupDlg(CSetupSettings& settings, InstallRoutine runInstall, SpaceRoutine measureSpace,
                     ElevationRoutine startElevated)
    : CDialog(IDD_SETUP_DIALOG),
      m_settings(settings),
      m_runInstall(runInstall),
      m_measureSpace(measureSpace),
      m_startElevated(startElevated) {}

CSetupDlg::~CSetupDlg() = default;

const AFX_MSGMAP* CSetupDlg::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(IDC_BACK, &CSetupDlg::OnBack), {0, nullptr}};
  static const AFX_MSGMAP map = {CDialog::GetMessageMap(), entries};
  return &map;
}

void CSetupDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_PICTURE, m_wndPicture);
  DDX_Control(pDX, IDC_BACK, m_btnBack);
  DDX_Control(pDX, IDOK, m_btnNext);
}

BOOL CSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The ready page's progress bar needs its class before the page is made.
  RegisterProgressBarClass();
  ScaleSidePicture();
  FitPictureControl();
  m_btnNext.GetWindowText(m_strNextCaption);
  m_btnCancel.GetWindowText(m_strCancelCaption);
  // Started through the elevation prompt: the person has read the welcome
  // and accepted the agreement already, and goes on where they were.
  if (m_settings.m_bElevatedStart) m_nPage = kAgreement;
  Advance();
  return FALSE;  // Advance has given Next the focus
}

void CSetupDlg::OnOK() {
  // Back may always leave the folder page; Next only with the rights for the
  // scope and room for the installation.
  if (m_nPage == kFolder && !static_cast<CFolderDlg&>(*m_pPage).MayGoOn(m_measureSpace)) {
    // The elevated setup goes on in this one's place.
    if (m_settings.m_bHandedOver) EndDialog(kHandedOverResult);
    return;
  }
  Advance();
}

void CSetupDlg::OnBack() {
  const int nPageBefore = m_nPage;
  m_nPage -= 2;
  if (!Advance()) m_nPage = nPageBefore;  // the page refused to be left
}

void CSetupDlg::OnCancel() {
  // Once the installation has run, Finish is the only way out.
  if (!::IsWindowEnabled(m_btnCancel.m_hWnd)) return;
  if (ShowLoggedBox(IDS_CANCEL_QUESTION, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) CDialog::OnCancel();
}

bool CSetupDlg::Advance() {
  if (m_pPage && m_nPage < kReady) {
    if (!m_pPage->DestroyWindow()) return false;
    m_pPage.reset();
  }
  ++m_nPage;
  if (m_strTitle.IsEmpty()) GetWindowText(m_strTitle);
  if (m_nPage != kAgreement) {
    m_btnNext.SetWindowText(m_strNextCaption);
    m_btnCancel.SetWindowText(m_strCancelCaption);
  }
  switch (m_nPage) {
    case kWelcome:
      m_pPage = OpenPage<CIntoDlg>(IDD_INTO, this, m_settings);
      m_btnBack.ShowWindow(SW_HIDE);
      ShowPlacedPage();
      break;
    case kAgreement:
      m_btnNext.SetWindowText(AfxLoadString(IDS_YES));
      m_btnCancel.SetWindowText(AfxLoadString(IDS_NO));
      m_btnBack.ShowWindow(SW_SHOW);
      m_wndPicture.ShowWindow(SW_HIDE);
      // The caption first: whoever sees the page, which shows itself, sees its caption too.
      SetWindowText(AfxLoadString(IDS_ACCEPT_AGREEMENT));
      m_pPage = OpenPage<CAgreementDlg>(IDD_AGREEMENT, this, m_settings);  // places and shows itself
      KeepSeparatorOverPage();
      break;
    case kFolder:
      m_pPage = OpenPage<CFolderDlg>(IDD_FOLDER, this, m_settings, m_startElevated);
      ShowPlacedPage();
      break;
    case kGroup:
      m_pPage = OpenPage<CGroupDlg>(IDD_GROUP, this, m_settings);
      ShowPlacedPage();
      break;
    case kReady:
      m_pPage = OpenPage<CStartDlg>(IDD_START, this);
      ShowPlacedPage();
      break;
    case kInstalled:
      RunInstallation();
      break;
    default:
      FinishWizard();
      break;
  }
  return true;
}

void CSetupDlg::ShowPlacedPage() {
  SetWindowText(m_strTitle);
  m_wndPicture.ShowWindow(SW_SHOW);
  m_btnNext.EnableWindow(TRUE);
  m_btnNext.SetFocus();
  RECT picture;
  m_wndPicture.GetWindowRect(&picture);
  ScreenToClient(&picture);
  m_pPage->SetWindowPos(&wndTop, picture.right + 4, picture.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

// The static control draws its picture stretched to its inside, and its
// sunken edge lies inside the size it takes from the picture: a picture a few
// pixels narrower than it is, with columns and rows merged into dark marks.
// The inside takes the picture's own size, the edge around it.
void CSetupDlg::FitPictureControl() {
  const auto picture = reinterpret_cast<HBITMAP>(m_wndPicture.SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
  BITMAP bitmap = {};
  if (picture == nullptr || ::GetObjectA(picture, sizeof bitmap, &bitmap) == 0) return;
  RECT window = {}, inside = {};
  ::GetWindowRect(m_wndPicture.m_hWnd, &window);
  ::GetClientRect(m_wndPicture.m_hWnd, &inside);
  const int edgeX = (window.right - window.left) - inside.right;
  const int edgeY = (window.bottom - window.top) - inside.bottom;
  ::SetWindowPos(m_wndPicture.m_hWnd, nullptr, 0, 0, bitmap.bmWidth + edgeX, bitmap.bmHeight + edgeY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The agreement page reaches down over the separator above the buttons; the
// separator stays above it, so that it is drawn whole there as on every page
// (not only where the hidden picture is drawn again).
void CSetupDlg::KeepSeparatorOverPage() {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char className[16] = "";
    ::GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0 || (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ETCHEDHORZ)
      continue;
    ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

// The picture is made for 100 %, where the control takes its size. At any
// other scale it is drawn again, with halftoning, at the size its control
// has in dialog units there, and the control takes that size.
void CSetupDlg::ScaleSidePicture() {
  const CWindowDc screen(nullptr);
  const int dpi = screen.Get() != nullptr ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : kPictureDpi;
  if (dpi == kPictureDpi) return;
  const auto picture = reinterpret_cast<HBITMAP>(m_wndPicture.SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
  if (picture == nullptr) return;
  RECT box = {0, 0, SIDE_PICTURE_WIDTH_DU, SIDE_PICTURE_HEIGHT_DU};
  if (!::MapDialogRect(m_hWnd, &box)) return;
  // The sunken edge lies inside the control's rectangle.
  const int edgeX = 2 * ::GetSystemMetrics(SM_CXEDGE), edgeY = 2 * ::GetSystemMetrics(SM_CYEDGE);
  m_sidePicture = ScaleBitmap(picture, box.right - edgeX, box.bottom - edgeY);
  if (m_sidePicture)
    m_wndPicture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_sidePicture.Get()));
}

void CSetupDlg::RunInstallation() {
  CDialog& page = *m_pPage;
  ShowItem(page, IDC_READY_TEXT, SW_HIDE);
  ShowItem(page, IDC_READY_HINT, SW_HIDE);
  ShowItem(page, IDC_INSTALLING, SW_SHOW);
  page.UpdateWindow();
  m_btnBack.EnableWindow(FALSE);
  m_btnNext.EnableWindow(FALSE);
  m_btnCancel.EnableWindow(FALSE);
  EnableCloseBox(*this, false);
  // The run holds this thread between its steps: show the buttons disabled before it starts.
  m_btnBack.UpdateWindow();
  m_btnNext.UpdateWindow();
  m_btnCancel.UpdateWindow();
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  ShowItem(page, IDC_INSTALL_PROGRESS, SW_SHOW);
  ShowItem(page, IDC_INSTALL_FILE, SW_SHOW);

  CInstallProgressView progress(ItemOf(page, IDC_INSTALL_PROGRESS), ItemOf(page, IDC_INSTALL_FILE));
  m_outcome = m_runInstall(m_settings, &progress);
  progress.Complete();

  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  EnableCloseBox(*this, true);
  m_btnNext.EnableWindow(TRUE);
  m_btnNext.SetWindowText(AfxLoadString(IDS_FINISH));
  ShowItem(page, IDC_INSTALLING, SW_HIDE);
  ShowItem(page, IDC_INSTALL_PROGRESS, SW_HIDE);
  ShowItem(page, IDC_INSTALL_FILE, SW_HIDE);
  ShowItem(page, IDC_RUN_AFTER, SW_SHOW);
  SetItemText(page, IDC_READY_TEXT, InstallResultText(m_outcome));
  SetItemText(page, IDC_READY_HINT, IDS_PRESS_FINISH);
  ShowItem(page, IDC_READY_TEXT, SW_SHOW);
  ShowItem(page, IDC_READY_HINT, SW_SHOW);
  m_btnNext.SetFocus();
}

void CSetupDlg::FinishWizard() {
  m_settings.m_bRunAfter = IsItemChecked(*m_pPage, IDC_RUN_AFTER) ? 1 : 0;
  CDialog::OnOK();
}
