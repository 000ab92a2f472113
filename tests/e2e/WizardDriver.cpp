#include "tests/e2e/WizardDriver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <vector>

#include "framework/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/support/WindowText.h"

namespace {

// A read of another process's control never waits longer than this.
constexpr UINT kSendTimeoutMs = 2000;
// The frame's thread may be busy for a while with what a click started.
constexpr UINT kIdleTimeoutMs = 10000;

bool IsDialog(HWND wnd) { return WindowClassOf(wnd) == "#32770"; }

// An edit box keeps its own text and is asked for it; every other window's
// text is read without a message, so that it can be read while setup's
// thread is busy installing.
CString ReadText(HWND wnd) {
  DWORD_PTR length = 0;
  if (CString(WindowClassOf(wnd)).CompareNoCase("Edit") != 0 ||
      !SendMessageTimeoutA(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) {
    return CString(WindowTextOf(wnd));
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
  if (WindowProcessOf(wnd) != search->m_nProcessId || !search->m_pAccept(wnd)) return TRUE;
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
  return WaitUntil(timeoutMs, [&] { return GetPage() == page && !IsMessageBoxOpen(); }) && WaitUntilIdle() &&
         GetPage() == page;
}

bool CWizardDriver::WaitUntilIdle() const {
  // A sent message is taken only between two messages: once it is answered,
  // the click that showed the page has been handled to its end (the frame
  // sets its caption after the page has shown itself).
  DWORD_PTR result = 0;
  return m_frame != nullptr && SendMessageTimeoutA(m_frame, WM_NULL, 0, 0, SMTO_NORMAL, kIdleTimeoutMs, &result);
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

namespace {

// A block of memory in the process that owns a window, for the messages
// whose arguments point at memory, which the system does not carry across.
class CRemoteBlock {
 public:
  CRemoteBlock(HWND wnd, SIZE_T size)
      : m_process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, WindowProcessOf(wnd))) {
    if (m_process)
      m_pBlock = VirtualAllocEx(m_process.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~CRemoteBlock() {
    if (m_pBlock != nullptr) VirtualFreeEx(m_process.Get(), m_pBlock, 0, MEM_RELEASE);
  }
  CRemoteBlock(const CRemoteBlock&) = delete;
  CRemoteBlock& operator=(const CRemoteBlock&) = delete;

  bool IsValid() const { return m_pBlock != nullptr; }
  char* At(SIZE_T offset) const { return static_cast<char*>(m_pBlock) + offset; }
  bool Write(SIZE_T offset, const void* bytes, SIZE_T size) const {
    SIZE_T done = 0;
    return WriteProcessMemory(m_process.Get(), At(offset), bytes, size, &done) && done == size;
  }
  bool Read(SIZE_T offset, void* bytes, SIZE_T size) const {
    SIZE_T done = 0;
    return ReadProcessMemory(m_process.Get(), At(offset), bytes, size, &done) && done == size;
  }

 private:
  UniqueHandle m_process;
  void* m_pBlock = nullptr;
};

// The browser's tree, walked as a person opens it: from "My Computer" to the
// drive and down the folders of the path. Wine's browser passes over a name
// typed into its box and returns the folder selected in the tree, so the
// folder is selected there.
class CBrowserTree {
 public:
  explicit CBrowserTree(HWND browser)
      : m_tree(FindWindowExA(browser, nullptr, "SysTreeView32", nullptr)),
        m_block(browser, sizeof(TVITEMA) + kTextSize) {}

  bool IsValid() const { return m_tree != nullptr && m_block.IsValid(); }

  HTREEITEM Next(HTREEITEM item, UINT relation) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(m_tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG,
                        kSendTimeoutMs, &result);
    return reinterpret_cast<HTREEITEM>(result);
  }

  CString GetText(HTREEITEM item) const {
    TVITEMA request = {};
    request.mask = TVIF_TEXT | TVIF_HANDLE;
    request.hItem = item;
    request.pszText = m_block.At(sizeof request);
    request.cchTextMax = kTextSize;
    DWORD_PTR result = 0;
    char text[kTextSize] = "";
    if (!m_block.Write(0, &request, sizeof request) ||
        !SendMessageTimeoutA(m_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(m_block.At(0)), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &result) ||
        !result || !m_block.Read(sizeof request, text, sizeof text))
      return CString();
    text[kTextSize - 1] = '\0';
    return text;
  }

  // The child of `parent` (the tree's top when null) whose name passes.
  template <class Match>
  HTREEITEM FindChild(HTREEITEM parent, Match match) const {
    if (parent != nullptr) Expand(parent);
    HTREEITEM found = nullptr;
    WaitUntil(kStepMs, [&] {
      HTREEITEM child = parent ? Next(parent, TVGN_CHILD) : Next(nullptr, TVGN_ROOT);
      for (; child != nullptr; child = Next(child, TVGN_NEXT))
        if (match(GetText(child))) return (found = child) != nullptr;
      return false;
    });
    return found;
  }

  // "My Computer" lies below the desktop, the tree's top item.
  HTREEITEM FindComputer() const {
    auto isComputer = [](const CString& text) { return text.CompareNoCase("My Computer") == 0; };
    HTREEITEM top = Next(nullptr, TVGN_ROOT);
    if (top != nullptr && isComputer(GetText(top))) return top;
    return top ? FindChild(top, isComputer) : nullptr;
  }

  bool Select(HTREEITEM item) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG,
                               kSendTimeoutMs, &result) &&
           result;
  }

 private:
  static constexpr int kTextSize = MAX_PATH;
  static constexpr DWORD kStepMs = 3000;

  void Expand(HTREEITEM item) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG,
                        kSendTimeoutMs, &result);
  }

  HWND m_tree;
  CRemoteBlock m_block;
};

// The drive item reads like "(C:)" or "System (C:)".
bool IsDriveItem(const CString& text, char drive) {
  CString wanted = "(";
  wanted += drive;
  wanted += ":)";
  CString lower = text;
  return lower.MakeUpper().Find(wanted.MakeUpper()) >= 0;
}

bool SelectInBrowser(HWND browser, const CString& folder) {
  CBrowserTree tree(browser);
  if (!tree.IsValid() || folder.GetLength() < 3 || folder.GetAt(1) != ':') return false;
  HTREEITEM item = tree.FindComputer();
  const char drive = folder.GetAt(0);
  if (item != nullptr) item = tree.FindChild(item, [&](const CString& text) { return IsDriveItem(text, drive); });
  CString rest = folder.Mid(3);
  while (item != nullptr && !rest.IsEmpty()) {
    const int cut = rest.Find('\\');
    const CString name = cut < 0 ? rest : rest.Left(cut);
    rest = cut < 0 ? CString() : rest.Mid(cut + 1);
    item = tree.FindChild(item, [&](const CString& text) { return text.CompareNoCase(name) == 0; });
  }
  return item != nullptr && tree.Select(item);
}

}  // namespace

CString GetFolderBrowserName(HWND browser) {
  HWND edit = FindWindowExA(browser, nullptr, "Edit", nullptr);
  return edit ? ReadText(edit) : CString();
}

bool ChooseFolder(HWND browser, const CString& folder, DWORD timeoutMs) {
  const CString name = folder.Mid(folder.ReverseFind('\\') + 1);
  if (!SelectInBrowser(browser, folder) ||
      !WaitUntil(timeoutMs, [&] { return GetFolderBrowserName(browser).CompareNoCase(name) == 0; }))
    return false;
  return PostClick(GetDlgItem(browser, IDOK)) && WaitUntil(timeoutMs, [&] { return !IsWindow(browser); });
}

bool CancelFolderBrowser(HWND browser, DWORD timeoutMs) {
  return PostClick(GetDlgItem(browser, IDCANCEL)) && WaitUntil(timeoutMs, [&] { return !IsWindow(browser); });
}
