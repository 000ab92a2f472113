#include "tests/e2e/WizardDriver.h"

#include <shlobj.h>

#include <vector>

#include "framework/Handles.h"
#include "tests/e2e/Deadline.h"

namespace {

// A read of another process's control never waits longer than this.
constexpr UINT kSendTimeoutMs = 2000;

CString GetClass(HWND wnd) {
  char name[256] = "";
  GetClassNameA(wnd, name, sizeof name);
  return name;
}

bool IsDialog(HWND wnd) { return GetClass(wnd) == "#32770"; }

DWORD GetProcessOf(HWND wnd) {
  DWORD processId = 0;
  GetWindowThreadProcessId(wnd, &processId);
  return processId;
}

// Asks the control itself, since an edit box keeps its own text.
CString ReadText(HWND wnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) {
    // A busy thread (the install run) still lets the window's own text be read.
    CString text;
    const int size = GetWindowTextLengthA(wnd);
    GetWindowTextA(wnd, text.GetBuffer(size + 1), size + 1);
    text.ReleaseBuffer();
    return text;
  }
  std::vector<char> buffer(length + 2, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(wnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                      kSendTimeoutMs, &copied);
  return CString(buffer.data(), static_cast<int>(copied));
}

ControlState ReadControl(HWND control) {
  ControlState state;
  if (control == nullptr) return state;
  state.m_bExists = true;
  state.m_bVisible = IsWindowVisible(control) != FALSE;
  state.m_bEnabled = IsWindowEnabled(control) != FALSE;
  state.m_strText = ReadText(control);
  return state;
}

bool HasControl(HWND page, int id) { return GetDlgItem(page, id) != nullptr; }

// The page by the controls its template has.
WizardPage IdentifyPage(HWND page) {
  if (page == nullptr) return WizardPage::None;
  if (HasControl(page, 1005) && HasControl(page, 1013)) return WizardPage::Folder;
  if (HasControl(page, 1008) && HasControl(page, 1000)) return WizardPage::Group;
  if (HasControl(page, 1010) && HasControl(page, 1012)) return WizardPage::Ready;
  if (HasControl(page, 1003)) return WizardPage::Welcome;
  if (HasControl(page, 1000)) return WizardPage::Agreement;
  return WizardPage::None;
}

bool IsFrame(HWND wnd) {
  return IsDialog(wnd) && IsWindowVisible(wnd) && HasControl(wnd, kBackButton) && HasControl(wnd, kNextButton) &&
         HasControl(wnd, kCancelButton) && HasControl(wnd, kSidePicture);
}

// The shell's folder browser: a dialog with a tree of folders.
bool IsFolderBrowser(HWND wnd) {
  if (!IsDialog(wnd) || !IsWindowVisible(wnd)) return false;
  return FindWindowExA(wnd, nullptr, "SysTreeView32", nullptr) != nullptr;
}

bool IsMessageBox(HWND wnd) { return IsDialog(wnd) && IsWindowVisible(wnd) && !IsFrame(wnd) && !IsFolderBrowser(wnd); }

struct TopLevelSearch {
  DWORD m_nProcessId;
  bool (*m_pAccept)(HWND);
  HWND m_found;
};

BOOL CALLBACK VisitTopLevel(HWND wnd, LPARAM param) {
  auto* search = reinterpret_cast<TopLevelSearch*>(param);
  if (GetProcessOf(wnd) != search->m_nProcessId || !search->m_pAccept(wnd)) return TRUE;
  search->m_found = wnd;
  return FALSE;
}

bool PostClick(HWND button) { return button != nullptr && PostMessageA(button, BM_CLICK, 0, 0); }

}  // namespace

const char* DescribeWizardPage(WizardPage page) {
  switch (page) {
    case WizardPage::None: return "no page";
    case WizardPage::Welcome: return "welcome";
    case WizardPage::Agreement: return "agreement";
    case WizardPage::Folder: return "folder";
    case WizardPage::Group: return "group";
    case WizardPage::Ready: return "ready";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, const ControlState& state) {
  if (!state.m_bExists) return out << "(no such control)";
  return out << "\"" << state.m_strText.Str() << "\"" << (state.m_bVisible ? " shown" : " hidden")
             << (state.m_bEnabled ? " enabled" : " disabled");
}

HWND CWizardDriver::FindTopLevel(bool (*accept)(HWND)) const {
  TopLevelSearch search{m_process.GetId(), accept, nullptr};
  EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.m_found;
}

HWND CWizardDriver::FindFrame() const { return FindTopLevel(IsFrame); }

bool CWizardDriver::WaitForFrame(DWORD timeoutMs) {
  return WaitUntil(timeoutMs, [&] {
    m_frame = FindFrame();
    return m_frame != nullptr && GetPage() != WizardPage::None;
  });
}

HWND CWizardDriver::GetPageWindow() const {
  if (m_frame == nullptr) return nullptr;
  for (HWND child = GetWindow(m_frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (IsDialog(child) && IsWindowVisible(child)) return child;
  return nullptr;
}

WizardPage CWizardDriver::GetPage() const { return IdentifyPage(GetPageWindow()); }

bool CWizardDriver::WaitForPage(WizardPage page, DWORD timeoutMs) const {
  return WaitUntil(timeoutMs, [&] { return GetPage() == page && !IsMessageBoxOpen(); });
}

CString CWizardDriver::GetCaption() const { return m_frame ? ReadText(m_frame) : CString(); }

ControlState CWizardDriver::GetFrameControl(int id) const {
  return m_frame ? ReadControl(GetDlgItem(m_frame, id)) : ControlState();
}

ControlState CWizardDriver::GetPageControl(int id) const {
  HWND page = GetPageWindow();
  return page ? ReadControl(GetDlgItem(page, id)) : ControlState();
}

bool CWizardDriver::IsPageControlChecked(int id) const {
  HWND page = GetPageWindow();
  DWORD_PTR state = 0;
  return page && SendMessageTimeoutA(GetDlgItem(page, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                                     &state) &&
         state == BST_CHECKED;
}

int CWizardDriver::GetFocusId() const {
  if (m_frame == nullptr) return 0;
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(m_frame, nullptr), &info) || info.hwndFocus == nullptr) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

bool CWizardDriver::SetPageText(int id, const CString& text) const {
  HWND page = GetPageWindow();
  DWORD_PTR done = 0;
  return page && SendMessageTimeoutA(GetDlgItem(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()),
                                     SMTO_ABORTIFHUNG, kSendTimeoutMs, &done) &&
         done == TRUE;
}

bool CWizardDriver::SetPageCheck(int id, bool checked, DWORD timeoutMs) const {
  if (IsPageControlChecked(id) == checked) return true;
  HWND page = GetPageWindow();
  return page && PostClick(GetDlgItem(page, id)) &&
         WaitUntil(timeoutMs, [&] { return IsPageControlChecked(id) == checked; });
}

bool CWizardDriver::ClickFrameButton(int id) const { return m_frame && PostClick(GetDlgItem(m_frame, id)); }

bool CWizardDriver::ClickPageButton(int id) const {
  HWND page = GetPageWindow();
  return page && PostClick(GetDlgItem(page, id));
}

HWND CWizardDriver::WaitForMessageBox(DWORD timeoutMs) const {
  HWND box = nullptr;
  WaitUntil(timeoutMs, [&] { return (box = FindTopLevel(IsMessageBox)) != nullptr; });
  return box;
}

bool CWizardDriver::IsMessageBoxOpen() const { return FindTopLevel(IsMessageBox) != nullptr; }

HWND CWizardDriver::WaitForFolderBrowser(DWORD timeoutMs) const {
  HWND browser = nullptr;
  WaitUntil(timeoutMs, [&] { return (browser = FindTopLevel(IsFolderBrowser)) != nullptr; });
  return browser;
}

bool ChooseFolder(HWND browser, const CString& folder, DWORD timeoutMs) {
  HWND edit = FindWindowExA(browser, nullptr, "Edit", nullptr);
  DWORD_PTR done = 0;
  if (edit == nullptr || !SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.GetString()),
                                              SMTO_ABORTIFHUNG, kSendTimeoutMs, &done))
    return false;
  return PostClick(GetDlgItem(browser, IDOK)) && WaitUntil(timeoutMs, [&] { return !IsWindow(browser); });
}

bool CancelFolderBrowser(HWND browser, DWORD timeoutMs) {
  return PostClick(GetDlgItem(browser, IDCANCEL)) && WaitUntil(timeoutMs, [&] { return !IsWindow(browser); });
}
