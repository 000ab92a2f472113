#include "tests/e2e/MessageBoxDriver.h"

#include "tests/support/Deadline.h"
#include "tests/support/WindowText.h"

namespace {

bool IsButton(HWND control) {
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return CString(WindowClassOf(control)).CompareNoCase("Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsIconStatic(HWND control) {
  return CString(WindowClassOf(control)).CompareNoCase("Static") == 0 && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

bool IsTextStatic(HWND control) {
  return CString(WindowClassOf(control)).CompareNoCase("Static") == 0 && !IsIconStatic(control);
}

// The box's own shown controls; a message box may keep unused ones hidden.
std::vector<HWND> GetShownControls(HWND box) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) controls.push_back(child);
  return controls;
}

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(wnd);
  return TRUE;
}

template <class Accept>
std::vector<HWND> FindTopLevelWindows(Accept accept) {
  std::vector<HWND> all;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> found;
  for (HWND wnd : all)
    if (accept(wnd)) found.push_back(wnd);
  return found;
}

// The handle is of no use in this process, but tells whether there is one:
// a box without an icon may still keep an empty icon control.
bool HasIcon(HWND iconStatic) {
  DWORD_PTR icon = 0;
  return iconStatic != nullptr &&
         SendMessageTimeoutA(iconStatic, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon) && icon != 0;
}

// The dialog's default-button answer counts only where no button carries
// the default style: Wine's message box marks its default by the style alone
// and keeps answering IDOK to DM_GETDEFID.
int FindDefaultButton(HWND box, const std::vector<BoxButton>& buttons) {
  for (const BoxButton& button : buttons)
    if ((GetWindowLongA(GetDlgItem(box, button.m_nId), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return button.m_nId;
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutA(box, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) && HIWORD(answer) == DC_HASDEFID)
    for (const BoxButton& button : buttons)
      if (button.m_nId == LOWORD(answer)) return button.m_nId;
  return 0;
}

}  // namespace

std::vector<int> MessageBoxContent::GetButtonIds() const {
  std::vector<int> ids;
  for (const BoxButton& button : m_buttons) ids.push_back(button.m_nId);
  return ids;
}

std::vector<CString> MessageBoxContent::GetButtonCaptions() const {
  std::vector<CString> captions;
  for (const BoxButton& button : m_buttons) {
    CString caption = button.m_strText;
    caption.Replace("&", "");
    captions.push_back(caption);
  }
  return captions;
}

CString DescribeMessageBox(const MessageBoxContent& content) {
  CString text = content.m_strText;
  text.Replace("\n", "\n         ");
  CString buttons;
  CString defaultButton = "none";
  const std::vector<CString> captions = content.GetButtonCaptions();
  for (size_t i = 0; i < captions.size(); ++i) {
    if (!buttons.IsEmpty()) buttons += ", ";
    buttons += captions[i];
    if (content.m_buttons[i].m_nId == content.m_nDefaultId) defaultButton = captions[i];
  }
  CString description;
  description.Format("title:   %s\ntext:    %s\nbuttons: %s (default: %s)\nicon:    %s", content.m_strTitle.GetString(),
                     text.GetString(), buttons.GetString(), defaultButton.GetString(), DescribeBoxIcon(content.m_icon));
  return description;
}

std::vector<HWND> FindMessageBoxes(DWORD processId) {
  return FindTopLevelWindows(
      [processId](HWND wnd) { return WindowProcessOf(wnd) == processId && WindowClassOf(wnd) == "#32770"; });
}

std::vector<HWND> FindVisibleWindows(DWORD processId) {
  return FindTopLevelWindows([processId](HWND wnd) { return WindowProcessOf(wnd) == processId && IsWindowVisible(wnd); });
}

HWND WaitForMessageBox(const CTestProcess& process, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(timeoutMs, [&] {
    for (HWND box : FindMessageBoxes(process.GetId()))
      if (IsWindowVisible(box)) found = box;
    return found != nullptr || !process.IsRunning();
  });
  return found;
}

MessageBoxContent ReadMessageBox(HWND box, DWORD timeoutMs) {
  MessageBoxContent content;
  content.m_strTitle = CString(WindowTextOf(box));
  HWND iconStatic = nullptr;
  for (HWND control : GetShownControls(box)) {
    if (IsButton(control))
      content.m_buttons.push_back({GetDlgCtrlID(control), CString(WindowTextOf(control))});
    else if (IsIconStatic(control))
      iconStatic = control;
    else if (IsTextStatic(control))
      content.m_strText = CString(WindowTextOf(control));
  }
  content.m_nDefaultId = FindDefaultButton(box, content.m_buttons);
  if (HasIcon(iconStatic)) {
    content.m_icon = BoxIcon::Unknown;
    WaitUntil(timeoutMs, [&] {
      content.m_icon = MatchStandardIcon(iconStatic);
      return content.m_icon != BoxIcon::Unknown;
    });
  }
  return content;
}

bool PressButton(HWND box, int buttonId, DWORD timeoutMs) {
  HWND button = GetDlgItem(box, buttonId);
  if (button == nullptr || !PostMessageA(button, BM_CLICK, 0, 0)) return false;
  return WaitUntil(timeoutMs, [box] { return !IsWindow(box) || !IsWindowVisible(box); });
}

bool WaitForExitShowingNothing(CTestProcess& process, DWORD timeoutMs, CString* shown) {
  bool showedWindow = false;
  const bool ended = WaitUntil(timeoutMs, [&] {
    for (HWND wnd : FindVisibleWindows(process.GetId())) {
      if (shown != nullptr) *shown = "\"" + CString(WindowTextOf(wnd)) + "\" (" + CString(WindowClassOf(wnd)) + ")";
      showedWindow = true;
    }
    return showedWindow || !process.IsRunning();
  });
  return ended && !showedWindow;
}
