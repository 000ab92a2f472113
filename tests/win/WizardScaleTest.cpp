// The wizard at the scales of today's screens: every page's controls inside
// the page, and every text inside its control, at 100 %, 150 % and 200 %.
// Windows (and Wine) fix a process's DPI when it starts, so the larger
// scales run this same check in a child process started after the
// "LogPixels" setting has changed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/GdiHandles.h"
#include "framework/ResourceLanguage.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Registry32.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/WindowText.h"
#include "tests/win/TestLocale.h"
#include "tests/win/WizardPageFixture.h"
#include "tests/win/WizardRun.h"

using namespace wizard_test;

namespace {

constexpr int kPictureDpi = 96;  // the side picture's own scale, 100 %
constexpr char kExpectedDpiVariable[] = "TSL_EXPECTED_DPI";
// Enough lines for the box to scroll, as a real licence does.
constexpr char kAgreementText[] =
    "LICENCE AGREEMENT FOR TESSALY 6\r\n\r\n"
    "Please read this agreement carefully before you install Tessaly 6. By installing the program you accept "
    "its terms.\r\n\r\n"
    "1. Licence. Corvantis Technology LLC grants you the right to install and use one copy of Tessaly 6 on each "
    "computer you own or control.\r\n\r\n"
    "2. Restrictions. You may not rent, lease or lend the program, nor remove its notices.\r\n\r\n"
    "3. No warranty. The program is provided as it is, without warranty of any kind.\r\n\r\n"
    "4. Limitation of liability. In no event shall Corvantis Technology LLC be liable for any damages arising "
    "from the use of the program.\r\n\r\n"
    "5. Termination. This licence ends when you fail to comply with its terms.\r\n";
constexpr char kLayoutCheckName[] = "WizardScaleTest.EveryPageFitsAtTheScreensScale";

bool WriteDword(HKEY root, const char* path, const char* name, DWORD value) {
  UniqueRegKey key;
  return RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(), nullptr) == ERROR_SUCCESS &&
         RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
             ERROR_SUCCESS;
}

// Runs a command line with its output in a file; its exit status, or
// WAIT_TIMEOUT when it had to be ended at the limit.
DWORD RunWithTimeLimit(const std::string& commandLine, const std::string& outputPath, DWORD limitMs) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  UniqueFile output(CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0,
                                nullptr));
  if (!output) return GetLastError();
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  PROCESS_INFORMATION info = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    return GetLastError();
  UniqueHandle process(info.hProcess), thread(info.hThread);
  if (WaitForSingleObject(process.Get(), limitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), WAIT_TIMEOUT);
    WaitForSingleObject(process.Get(), 10000);
    return WAIT_TIMEOUT;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.Get(), &status);
  return status;
}

int ScreenDpi() {
  const CWindowDc screen(nullptr);
  return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

RECT ClientRectOf(HWND window) {
  RECT rect = {};
  GetClientRect(window, &rect);
  return rect;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom) + ")";
}

// The size a text needs in the control's own font, wrapped at width when
// wrap is set, on one line otherwise.
SIZE TextExtent(HWND control, const std::string& text, int width, bool wrap, bool noPrefix) {
  const CWindowDc dc(control);
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
  const HGDIOBJ old = SelectObject(dc.Get(), font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  RECT rect = {0, 0, width, 0};
  UINT format = DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
  if (noPrefix) format |= DT_NOPREFIX;
  DrawTextA(dc.Get(), text.c_str(), -1, &rect, format);
  SelectObject(dc.Get(), old);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The 32-bit pixels of a bitmap, top row first.
std::vector<DWORD> PixelsOf(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

// How many pixels of the control's inside differ from its picture's.
int PixelsUnlikeThePicture(HWND control, HBITMAP picture, POINT* first = nullptr) {
  BITMAP bitmap = {};
  if (GetObjectA(picture, sizeof bitmap, &bitmap) == 0) return -1;
  const RECT inside = ClientRectOf(control);
  const int width = std::min<int>(inside.right, bitmap.bmWidth), height = std::min<int>(inside.bottom, bitmap.bmHeight);
  const CWindowDc screen(control);
  const HDC memory = CreateCompatibleDC(screen.Get());
  const HBITMAP copy = CreateCompatibleBitmap(screen.Get(), width, height);
  const HGDIOBJ old = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, width, height, screen.Get(), 0, 0, SRCCOPY);
  SelectObject(memory, old);
  const std::vector<DWORD> shown = PixelsOf(memory, copy, width, height);
  const std::vector<DWORD> own = PixelsOf(memory, picture, bitmap.bmWidth, bitmap.bmHeight);
  DeleteObject(copy);
  DeleteDC(memory);
  // Where a sibling lies over it (the separator, where the dialog's units are
  // small), the one drawn last shows: not the picture's to show.
  std::vector<RECT> covered;
  for (HWND other = GetWindow(GetParent(control), GW_CHILD); other != nullptr; other = GetWindow(other, GW_HWNDNEXT)) {
    if (other == control || !IsWindowVisible(other)) continue;
    RECT rect = {};
    GetWindowRect(other, &rect);
    MapWindowPoints(nullptr, control, reinterpret_cast<LPPOINT>(&rect), 2);
    covered.push_back(rect);
  }
  auto isCovered = [&covered](int x, int y) {
    for (const RECT& rect : covered)
      if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return true;
    return false;
  };
  int unlike = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!isCovered(x, y) && shown[static_cast<size_t>(y) * width + x] != own[static_cast<size_t>(y) * bitmap.bmWidth + x] &&
          unlike++ == 0 && first != nullptr)
        *first = {x, y};
  return unlike + (bitmap.bmWidth - width) * bitmap.bmHeight + (bitmap.bmHeight - height) * width;
}

// Room a check box or radio button leaves its text: the box and a gap.
int ButtonMarkWidth(HWND control) {
  const SIZE oneChar = TextExtent(control, "0", 0, false, true);
  return GetSystemMetrics(SM_CXMENUCHECK) + oneChar.cx;
}

// Every text the control shows fits inside it; a message per fault.
void ExpectTextFits(HWND control, const std::string& where) {
  const std::string text = WindowTextOf(control);
  if (text.empty() || !IsWindowVisible(control)) return;
  const std::string cls = WindowClassOf(control);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  const RECT box = ClientRectOf(control);
  const int width = box.right, height = box.bottom;
  SCOPED_TRACE(where + " \"" + text + "\" in " + std::to_string(width) + "x" + std::to_string(height));
  if (lstrcmpiA(cls.c_str(), "Static") == 0) {
    const LONG kind = style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT) return;  // pictures and lines
    if (style & (SS_PATHELLIPSIS | SS_ENDELLIPSIS | SS_WORDELLIPSIS)) return;  // cut on purpose
    const SIZE need = TextExtent(control, text, width, true, (style & SS_NOPREFIX) != 0);
    EXPECT_LE(need.cx, width) << "a word is wider than its label";
    EXPECT_LE(need.cy, height) << "the label cuts its text";
    return;
  }
  if (lstrcmpiA(cls.c_str(), "Button") != 0) return;
  const LONG kind = style & BS_TYPEMASK;
  if (kind == BS_GROUPBOX) {
    const SIZE need = TextExtent(control, text, 0, false, false);
    EXPECT_LE(need.cx + 2 * need.cy, width) << "the frame's caption is cut";
    return;
  }
  const bool isMark = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                      kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
  const int room = isMark ? width - ButtonMarkWidth(control) : width - 2 * GetSystemMetrics(SM_CXEDGE) - 2;
  const bool wrap = (style & BS_MULTILINE) != 0;
  const SIZE need = TextExtent(control, text, room, wrap, false);
  EXPECT_LE(need.cx, room) << "the button cuts its text";
  EXPECT_LE(need.cy, height) << "the button cuts its text";
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsGroupBox(HWND window) {
  return WindowClassOf(window) == "Button" && (GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The window's shown children inside it and, on a page, clear of each
// other (a group box holds what it frames), and their texts inside them.
void ExpectChildrenFit(HWND parent, const std::string& where, bool apart) {
  const RECT inside = ClientRectOf(parent);
  std::vector<HWND> shown;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) shown.push_back(child);
  for (size_t i = 0; i < shown.size(); ++i) {
    const HWND child = shown[i];
    const std::string name = where + " control " + std::to_string(GetDlgCtrlID(child));
    const RECT rect = RectInParent(child);
    EXPECT_TRUE(Contains(inside, rect)) << name << " at " << Describe(rect) << " leaves " << Describe(inside);
    for (size_t j = i + 1; apart && j < shown.size(); ++j) {
      if (IsGroupBox(child) || IsGroupBox(shown[j])) continue;
      const RECT other = RectInParent(shown[j]);
      EXPECT_FALSE(Overlap(rect, other)) << name << " at " << Describe(rect) << " covers control "
                                         << GetDlgCtrlID(shown[j]) << " at " << Describe(other);
    }
    if (!IsDialogWindow(child)) ExpectTextFits(child, name);
  }
}

// The frame's separator comes before the page in the order the frame draws
// its children, top first: the page, which clips its siblings, leaves it whole.
bool SeparatorIsAbove(HWND frame, HWND page) {
  for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == page) return false;
    if (WindowClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDHORZ)
      return true;
  }
  return false;
}

void CheckPage(CWizardRun& wizard, const std::string& name, int percent) {
  SCOPED_TRACE(name);
  ExpectChildrenFit(wizard.Frame(), name + " frame", false);
  const HWND page = wizard.VisiblePage();
  ASSERT_NE(nullptr, page);
  ExpectChildrenFit(page, name + " page", true);
  EXPECT_TRUE(SaveWindowPicture(wizard.Frame(), ("wizard-" + name + "-" + std::to_string(percent)).c_str()));
}

// Stands in for the installation: a few steps, with the page checked and
// pictured halfway, on the wizard's own thread, as the user would see it.
CWizardRun* g_pWizard = nullptr;
int g_nPercent = 100;

InstallOutcome InstallWithALookHalfway(CSetupSettings&, CInstallProgress* progress) {
  constexpr int kSteps = 6;
  for (int step = 1; step <= kSteps; ++step) {
    if (progress) progress->OnFile(step == kSteps / 2 ? "pictures\\Tessaly sample picture.png" : "TslyCap6.exe");
    if (progress) progress->OnStepDone(step, kSteps);
    if (step == kSteps / 2 && g_pWizard != nullptr) CheckPage(*g_pWizard, "installing", g_nPercent);
  }
  return InstallOutcome();
}

class WizardScaleTest : public WizardTestBase {};

// Run directly, at the prefix's scale; run by the test below, at the one
// it asks for.
TEST_F(WizardScaleTest, EveryPageFitsAtTheScreensScale) {
  const int dpi = ScreenDpi();
  if (const char* expected = std::getenv(kExpectedDpiVariable)) {
    ASSERT_EQ(std::atoi(expected), dpi) << "the scale was not taken from the LogPixels setting";
  }
  // In a translation's locale (and in the child processes it starts), the
  // pages are checked in that language.
  ASSERT_EQ(ExpectedLanguageOfTheLocale(), AfxGetResourceLanguage());
  g_nPercent = MulDiv(dpi, 100, kPictureDpi);
  m_settings.m_strInstallDir = "C:\\Program Files (x86)\\Tessaly 6";
  // The agreement page shows the setup folder's text, as it does for a user.
  ASSERT_TRUE(MakeFolders(m_settings.m_strSourceDir.Str()));
  ASSERT_TRUE(WriteFileBytes(m_settings.m_strSourceDir.Str() + "\\agreement.txt", kAgreementText));

  CWizardRun wizard(m_settings, InstallWithALookHalfway);
  g_pWizard = &wizard;
  // The side picture: itself at 100 %, drawn again at any other scale, and
  // filling its control's inside either way.
  const HWND picture = wizard.Item(IDC_PICTURE);
  BITMAP bitmap = {};
  ASSERT_NE(0, GetObjectA(reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                          sizeof bitmap, &bitmap));
  // Its inside, where the control draws the picture (stretched to fit).
  const RECT inside = ClientRectOf(picture);
  EXPECT_EQ(inside.right, bitmap.bmWidth);
  EXPECT_EQ(inside.bottom, bitmap.bmHeight);
  // (The wizard's thread may not have drawn it yet: a second look, a little later.)
  const auto shownPicture = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  POINT first = {};
  int unlike = PixelsUnlikeThePicture(picture, shownPicture, &first);
  for (int look = 0; look < 20 && unlike != 0; ++look) {
    Sleep(50);
    unlike = PixelsUnlikeThePicture(picture, shownPicture, &first);
  }
  EXPECT_EQ(0, unlike) << "the picture is not drawn as it is, from (" << first.x << "," << first.y << ")";
  if (dpi == kPictureDpi) {
    EXPECT_EQ(120, bitmap.bmWidth);
    EXPECT_EQ(260, bitmap.bmHeight);
  } else {
    // The control's box of the template, 81 x 161 dialog units, less its sunken edge.
    RECT box = {0, 0, 81, 161};
    ASSERT_TRUE(MapDialogRect(wizard.Frame(), &box));
    EXPECT_EQ(box.right - 2 * GetSystemMetrics(SM_CXEDGE), bitmap.bmWidth);
    EXPECT_EQ(box.bottom - 2 * GetSystemMetrics(SM_CYEDGE), bitmap.bmHeight);
  }

  for (const char* page : {"welcome", "agreement", "folder", "group", "ready"}) {
    ASSERT_EQ(std::string(page), wizard.PageKind());
    if (std::string(page) == "agreement") {
      EXPECT_NE("", WindowTextOf(GetDlgItem(wizard.VisiblePage(), IDC_AGREEMENT_TEXT))) << "no agreement to show";
      EXPECT_TRUE(SeparatorIsAbove(wizard.Frame(), wizard.VisiblePage())) << "the page hides the separator but a stub";
    }
    CheckPage(wizard, page, g_nPercent);
    wizard.Click(IDOK);
  }
  ASSERT_EQ(StringOf(IDS_FINISH), wizard.ItemText(IDOK));
  CheckPage(wizard, "installed", g_nPercent);
  g_pWizard = nullptr;
  wizard.Click(IDOK);
  EXPECT_EQ(IDOK, wizard.WaitForResult());
}

// The check above in a process of its own at each larger scale.
TEST(WizardScaleAtLargerScales, EveryPageFitsAt150And200Percent) {
  char self[MAX_PATH] = "";
  ASSERT_NE(0u, GetModuleFileNameA(nullptr, self, sizeof self));
  CScratchFolder scratch;
  for (int dpi : {144, 192}) {
    SCOPED_TRACE("DPI " + std::to_string(dpi));
    const registry32::CSavedValue saved(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels");
    ASSERT_TRUE(WriteDword(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", dpi));
    SetEnvironmentVariableA(kExpectedDpiVariable, std::to_string(dpi).c_str());
    const std::string output = scratch.Path() + "\\child-" + std::to_string(dpi) + ".txt";
    const DWORD status = RunWithTimeLimit(
        "\"" + std::string(self) + "\" --gtest_filter=" + kLayoutCheckName, output, 90000);
    SetEnvironmentVariableA(kExpectedDpiVariable, nullptr);
    saved.Restore();
    const std::string report = ReadFileBytes(output);
    EXPECT_EQ(0u, status) << report;
    EXPECT_NE(std::string::npos, report.find("[  PASSED  ] 1 test")) << report;
  }
}

}  // namespace
