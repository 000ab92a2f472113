// What ships inside setup.exe: dialog templates, texts, picture, icon,
// manifest and version record, read from the built files as data. Both the
// x86_64 build the tests run and the i686 build that ships are checked.
#include <windows.h>
#include <msxml2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/CommonControls.h"
#include "framework/Handles.h"
#include "res/resource.h"
#include "tests/support/WindowText.h"
#include "tests/support/BuildFolder.h"

namespace {

// ---------------------------------------------------------------- builds

struct BuildUnderTest {
  const char* name;
  std::string path;
  WORD machine;              // PE file header
  const char* manifestArch;  // processorArchitecture in the manifest
};

std::string SiblingBuildFile(const char* sibling, const char* file) {
  std::string dir = BuiltFile("");
  const size_t slash = dir.find_last_of('\\');
  if (slash == std::string::npos || dir.substr(slash + 1) != "win64") return "(build folder does not end in win64)";
  return dir.substr(0, slash + 1) + sibling + "\\" + file;
}

std::vector<BuildUnderTest> Builds() {
  return {
      {"x86_64", BuiltFile("\\setup.exe"), IMAGE_FILE_MACHINE_AMD64, "amd64"},
      {"i686_shipped", SiblingBuildFile("release", "setup.exe"), IMAGE_FILE_MACHINE_I386, "x86"},
  };
}

void PrintTo(const BuildUnderTest& build, std::ostream* out) { *out << build.name; }

// ----------------------------------------------------- expected dialogs

struct ExpectedControl {
  int id;
  const char* className;
  DWORD style;  // compared under the bits that matter for the class
  short x, y, cx, cy;
  const char* text;  // "#n" stands for resource ordinal n
};

struct ExpectedDialog {
  int templateId;
  DWORD style;  // compared whole
  const char* caption;
  short cx, cy;
  std::vector<ExpectedControl> controls;  // in template order
};

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kText = kShown | WS_GROUP | SS_LEFT;  // what a plain label is
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

const std::vector<ExpectedDialog>& ExpectedDialogs() {
  static const std::vector<ExpectedDialog> dialogs = {
      {IDD_SETUP_DIALOG, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "Tessaly Setup", 318, 204,
       {
           {IDC_BACK, "Button", kShown | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 147, 184, 50, 14, "< &Back"},
           {IDOK, "Button", kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 202, 184, 50, 14, "&Next >"},
           {IDCANCEL, "Button", kShown | WS_TABSTOP | BS_PUSHBUTTON, 257, 184, 50, 14, "Cancel"},
           {IDC_PICTURE, "Static", WS_CHILD | SS_BITMAP | SS_SUNKEN, 11, 8, 81, 161, "#101"},
           {-1, "Static", kShown | SS_ETCHEDHORZ, 11, 176, 296, 1, ""},
       }},
      {IDD_AGREEMENT, kPage, "", 313, 174,
       {
           {IDC_AGREEMENT_TEXT, "Edit",
            kShown | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 313, 155, ""},
           {-1, "Static", kText, 2, 160, 306, 10, "Do you accept this agreement?"},
       }},
      {IDD_INTO, kPage, "", 217, 161,
       {
           {-1, "Static", kText, 5, 0, 207, 28,
            "Welcome to Tessaly Setup! This program will install Tessaly on your computer."},
           {-1, "Static", kText, 5, 32, 207, 18,
            "Please click the \"Next >\" button to continue setup, or \"Cancel\" button to abort."},
           {IDC_VERSION, "Static", kText, 18, 72, 191, 25,
            "Tessaly ver. %d.%02d.%02d %s\nCopyright (c) Corvantis Technology LLC\nAll rights reserved."},
           {-1, "Static", kText, 18, 100, 191, 10, "http://www.corvantis.com"},
       }},
      {IDD_FOLDER, kPage, "", 217, 163,
       {
           {-1, "Static", kText, 5, 0, 207, 10, "Please select how to install Tessaly:"},
           {IDC_CURRENT_USER, "Button", kShown | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 8, 12, 205, 9,
            "Install for the Current User only"},
           {IDC_ALL_USERS, "Button", kShown | BS_AUTORADIOBUTTON | BS_MULTILINE | BS_TOP, 8, 23, 205, 29,
            "Install for All Users of this computer (you should be an Administrator to install that way)"},
           {-1, "Static", kText, 5, 71, 207, 10, "Setup will install Tessaly into the following folder."},
           {IDC_FOLDER_NOTE, "Static", kText, 5, 83, 205, 27,
            "To install into a different folder, Click Browse, and select another one."},
           {-1, "Button", kShown | BS_GROUPBOX, 5, 111, 207, 51, "Destination Folder"},
           {IDC_FOLDER, "Static", kText, 11, 122, 197, 17, "Static"},
           {IDC_BROWSE, "Button", kShown | WS_TABSTOP | BS_PUSHBUTTON, 134, 141, 71, 16, "B&rowse..."},
       }},
      {IDD_GROUP, kPage, "", 217, 163,
       {
           {-1, "Static", kText, 5, 28, 207, 17,
            "Enter the name of the Program Manager group to add Tessaly icons to:"},
           {IDC_AUTOSTART, "Button", kShown | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 88, 207, 10,
            "Auto-start Tessaly when Windows starts"},
           {IDC_DESKTOP_ICON, "Button", kShown | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 99, 207, 10,
            "Add Tessaly icon to the desktop"},
           {IDC_GROUP, "Edit", kShown | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 3, 48, 211, 12, ""},
       }},
      {IDD_START, kPage, "", 217, 163,
       {
           {IDC_READY_TEXT, "Static", kText, 5, 0, 207, 16, "You are now ready to install Tessaly."},
           {IDC_READY_HINT, "Static", kText, 5, 19, 207, 28,
            "Press the Next button to begin the installation or the Back button to change your selections."},
           {IDC_INSTALLING, "Static", WS_CHILD | SS_CENTER, 5, 80, 207, 20, "Installing Tessaly, please wait..."},
           {IDC_RUN_AFTER, "Button", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 66, 206, 11, "Run Tessaly"},
           {IDC_INSTALL_PROGRESS, "msctls_progress32", WS_CHILD | WS_BORDER, 5, 102, 207, 10, ""},
           {IDC_INSTALL_FILE, "Static", WS_CHILD | SS_LEFT, 5, 116, 207, 10, ""},
       }},
  };
  return dialogs;
}

// The style bits a control's kind and look depend on.
DWORD StyleMaskFor(const std::string& className) {
  const DWORD window = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_GROUP | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
  if (lstrcmpiA(className.c_str(), "Button") == 0) return window | BS_TYPEMASK | BS_MULTILINE | 0x0F00;  // alignment
  if (lstrcmpiA(className.c_str(), "Static") == 0) return window | SS_TYPEMASK | SS_SUNKEN | SS_NOTIFY;
  if (lstrcmpiA(className.c_str(), "Edit") == 0) return window | 0x3FFF;  // every ES_ bit
  return 0xFFFFFFFF;
}

// -------------------------------------------------- template reading

struct ParsedControl {
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className, text;
};

struct ParsedDialog {
  bool extended = false;
  DWORD style = 0;
  short cx = 0, cy = 0;
  std::string menu, className, caption, typeface;
  WORD pointSize = 0;
  std::vector<ParsedControl> controls;
};

// Reads the little-endian fields of a resource without running past its end.
class ResourceCursor {
 public:
  ResourceCursor(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

  bool Ok() const { return m_ok; }
  bool AtEnd() const { return m_pos >= m_size; }

  template <class T>
  T Read() {
    T value{};
    if (m_pos + sizeof(T) > m_size) {
      m_ok = false;
      m_pos = m_size;
      return value;
    }
    std::memcpy(&value, m_data + m_pos, sizeof(T));
    m_pos += sizeof(T);
    return value;
  }

  void AlignTo(size_t n) { m_pos = std::min(m_size, (m_pos + n - 1) / n * n); }
  void Skip(size_t n) {
    if (n > m_size - m_pos) {
      m_ok = false;
      m_pos = m_size;
      return;
    }
    m_pos += n;
  }

  std::string ReadWideString() {
    std::wstring wide;
    for (WCHAR c = Read<WCHAR>(); m_ok && c != 0; c = Read<WCHAR>()) wide += c;
    return Narrow(wide);
  }

  // A name or an ordinal: empty, "#n", or the text.
  std::string ReadNameOrOrdinal() {
    const WORD first = Read<WORD>();
    if (first == 0x0000) return "";
    if (first == 0xFFFF) return "#" + std::to_string(Read<WORD>());
    m_pos -= sizeof(WORD);
    return ReadWideString();
  }

 private:
  static std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return "";
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
  }

  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

std::string ClassNameOf(const std::string& nameOrOrdinal) {
  static const char* const kPredefined[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  for (int i = 0; i < 6; ++i) {
    if (nameOrOrdinal == "#" + std::to_string(0x80 + i)) return kPredefined[i];
  }
  return nameOrOrdinal;
}

// Both layouts: DLGTEMPLATEEX (version 1, signature 0xFFFF) and DLGTEMPLATE.
bool ParseDialogTemplate(const BYTE* data, size_t size, ParsedDialog& dialog) {
  ResourceCursor in(data, size);
  const WORD version = in.Read<WORD>();
  const WORD signature = in.Read<WORD>();
  dialog.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (dialog.extended) {
    in.Read<DWORD>();  // help id
    in.Read<DWORD>();  // extended style
    dialog.style = in.Read<DWORD>();
  } else {
    dialog.style = MAKELONG(version, signature);
    in.Read<DWORD>();  // extended style
  }
  count = in.Read<WORD>();
  in.Read<short>();
  in.Read<short>();
  dialog.cx = in.Read<short>();
  dialog.cy = in.Read<short>();
  dialog.menu = in.ReadNameOrOrdinal();
  dialog.className = in.ReadNameOrOrdinal();
  dialog.caption = in.ReadWideString();
  if (dialog.style & DS_SETFONT) {
    dialog.pointSize = in.Read<WORD>();
    if (dialog.extended) {
      in.Read<WORD>();  // weight
      in.Read<BYTE>();  // italic
      in.Read<BYTE>();  // character set
    }
    dialog.typeface = in.ReadWideString();
  }
  for (WORD i = 0; i < count && in.Ok(); ++i) {
    in.AlignTo(4);
    ParsedControl control;
    if (dialog.extended) {
      in.Read<DWORD>();  // help id
      in.Read<DWORD>();  // extended style
      control.style = in.Read<DWORD>();
    } else {
      control.style = in.Read<DWORD>();
      in.Read<DWORD>();  // extended style
    }
    control.x = in.Read<short>();
    control.y = in.Read<short>();
    control.cx = in.Read<short>();
    control.cy = in.Read<short>();
    control.id = dialog.extended ? static_cast<int>(in.Read<DWORD>()) : static_cast<short>(in.Read<WORD>());
    control.className = ClassNameOf(in.ReadNameOrOrdinal());
    control.text = in.ReadNameOrOrdinal();
    in.Skip(in.Read<WORD>());  // creation data
    dialog.controls.push_back(control);
  }
  return in.Ok();
}

// ------------------------------------------------------------- windows

struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND window) { DestroyWindow(window); }
};
using UniqueWindow = UniqueResource<HWND, WindowTraits>;

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Windows maps position and size separately, each rounded on its own.
RECT DialogUnitsToPixels(HWND dialog, const ExpectedControl& c) {
  RECT units = {c.x, c.y, c.cx, c.cy};
  MapDialogRect(dialog, &units);
  return {units.left, units.top, units.left + units.right, units.top + units.bottom};
}

RECT ChildRectInParent(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A picture takes its bitmap's size and an etched line widens by its edge.
bool SizesItself(const ExpectedControl& c) {
  const DWORD type = c.style & SS_TYPEMASK;
  return lstrcmpiA(c.className, "Static") == 0 && (type == SS_BITMAP || type == SS_ETCHEDHORZ);
}

// The created window must hold the template's controls, in order, where
// the dialog units put them.
void ExpectWindowMatches(HWND dialog, const ExpectedDialog& expected) {
  RECT client;
  GetClientRect(dialog, &client);
  RECT size = {0, 0, expected.cx, expected.cy};
  MapDialogRect(dialog, &size);
  EXPECT_EQ(size.right, client.right);
  EXPECT_EQ(size.bottom, client.bottom);

  HWND child = GetWindow(dialog, GW_CHILD);
  for (const ExpectedControl& c : expected.controls) {
    SCOPED_TRACE(testing::Message() << "control " << c.id << " \"" << c.text << "\"");
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(c.id, static_cast<short>(GetDlgCtrlID(child)));
    EXPECT_EQ(0, lstrcmpiA(c.className, WindowClassOf(child).c_str())) << WindowClassOf(child);
    EXPECT_EQ(c.style & WS_VISIBLE, GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
    if (c.text[0] != '#') {
      EXPECT_EQ(c.text, WindowTextOf(child));
    }
    const RECT want = DialogUnitsToPixels(dialog, c);
    const RECT got = ChildRectInParent(child);
    EXPECT_EQ(want.left, got.left);
    EXPECT_EQ(want.top, got.top);
    if (!SizesItself(c)) {
      EXPECT_EQ(want.right, got.right);
      EXPECT_EQ(want.bottom, got.bottom);
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(nullptr, child) << "more controls than expected";
}

const ExpectedDialog& ExpectedDialogFor(int templateId) {
  for (const ExpectedDialog& d : ExpectedDialogs()) {
    if (d.templateId == templateId) return d;
  }
  throw std::logic_error("no expected dialog");
}

// ------------------------------------------------------------- fixture

class ResourceTest : public testing::TestWithParam<BuildUnderTest> {
 protected:
  void SetUp() override {
    m_module.Reset(LoadLibraryExA(GetParam().path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(m_module) << GetParam().path << " cannot be loaded (error " << GetLastError()
                          << "); build it first (scripts/build.sh win32)";
  }

  HMODULE Module() const { return m_module.Get(); }

  // The bytes of one resource; empty when it is missing.
  std::vector<BYTE> ResourceBytes(LPCSTR type, LPCSTR name) const {
    HRSRC found = FindResourceA(Module(), name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(Module(), found);
    const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
    if (!data) return {};
    return std::vector<BYTE>(data, data + SizeofResource(Module(), found));
  }

 private:
  UniqueModule m_module;
};

TEST_P(ResourceTest, FileIsBuiltForItsProcessor) {
  // A data-file module is the file as it lies on disk, tagged in its low bits.
  const BYTE* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(Module()) & ~ULONG_PTR(3));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
  const auto* signature = reinterpret_cast<const DWORD*>(base + dos->e_lfanew);
  ASSERT_EQ(static_cast<DWORD>(IMAGE_NT_SIGNATURE), *signature);
  const auto* header = reinterpret_cast<const IMAGE_FILE_HEADER*>(signature + 1);
  EXPECT_EQ(GetParam().machine, header->Machine);
}

TEST_P(ResourceTest, DialogTemplatesMatchTheirTables) {
  for (const ExpectedDialog& expected : ExpectedDialogs()) {
    SCOPED_TRACE(testing::Message() << "dialog " << expected.templateId);
    const std::vector<BYTE> bytes = ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(expected.templateId));
    ASSERT_FALSE(bytes.empty());
    ParsedDialog dialog;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), dialog));

    EXPECT_EQ(expected.style, dialog.style);
    EXPECT_EQ(expected.caption, dialog.caption);
    EXPECT_EQ(expected.cx, dialog.cx);
    EXPECT_EQ(expected.cy, dialog.cy);
    EXPECT_EQ("", dialog.menu);
    EXPECT_EQ("", dialog.className);
    EXPECT_EQ(8, dialog.pointSize);
    // Mapped to a TrueType face, which scales, where "MS Sans Serif" is a bitmap font.
    EXPECT_EQ("MS Shell Dlg", dialog.typeface);

    ASSERT_EQ(expected.controls.size(), dialog.controls.size());
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
      const ExpectedControl& want = expected.controls[i];
      const ParsedControl& got = dialog.controls[i];
      SCOPED_TRACE(testing::Message() << "control " << i << " (id " << want.id << ")");
      EXPECT_EQ(want.id, got.id);
      EXPECT_EQ(0, lstrcmpiA(want.className, got.className.c_str())) << got.className;
      const DWORD mask = StyleMaskFor(want.className);
      EXPECT_EQ(want.style & mask, got.style & mask) << std::hex << got.style;
      EXPECT_EQ(want.x, got.x);
      EXPECT_EQ(want.y, got.y);
      EXPECT_EQ(want.cx, got.cx);
      EXPECT_EQ(want.cy, got.cy);
      EXPECT_EQ(want.text, got.text);
    }
  }
}

TEST_P(ResourceTest, DialogsCreateFromTheirTemplates) {
  ASSERT_TRUE(RegisterProgressBarClass());  // as the wizard does before its ready page
  UniqueWindow frame(CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_SETUP_DIALOG), nullptr, QuietDialogProc, 0));
  ASSERT_TRUE(frame) << "error " << GetLastError();
  EXPECT_FALSE(IsWindowVisible(frame.Get()));
  EXPECT_EQ("Tessaly Setup", WindowTextOf(frame.Get()));
  {
    SCOPED_TRACE("frame");
    ExpectWindowMatches(frame.Get(), ExpectedDialogFor(IDD_SETUP_DIALOG));
  }
  // The picture control found bitmap 101 in the same file.
  EXPECT_NE(0, SendDlgItemMessageA(frame.Get(), IDC_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));

  for (int page : {IDD_AGREEMENT, IDD_INTO, IDD_FOLDER, IDD_GROUP, IDD_START}) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    UniqueWindow child(CreateDialogParamA(Module(), MAKEINTRESOURCEA(page), frame.Get(), QuietDialogProc, 0));
    ASSERT_TRUE(child) << "error " << GetLastError();
    EXPECT_EQ(frame.Get(), GetParent(child.Get()));
    EXPECT_TRUE(GetWindowLongA(child.Get(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(0, GetWindowLongA(child.Get(), GWL_STYLE) & WS_VISIBLE);
    ExpectWindowMatches(child.Get(), ExpectedDialogFor(page));
  }
}

// ------------------------------------------------------------- strings

struct ExpectedString {
  UINT id;
  const char* text;
};

const ExpectedString kStrings[] = {
    {IDS_ONE_INSTANCE,
     "1 instance of Tessaly is currently opened. If you click \"Yes\" button, SETUP will try to close it without "
     "saving any editing work you may have done. \n\nContinue installation?"},
    {IDS_TITLE, "Tessaly Setup"},
    {IDS_SETUP_ABORTED,
     "Setup of Tessaly aborted. Please close other instances of Tessaly manually, saving any editing work you have "
     "done in them, then restart this setup program."},
    {IDS_N_INSTANCES,
     "%d instances of Tessaly are currently opened. ff you click \"Yes\" button, SETUP will try to close them "
     "without saving any editing work you may have done. \n\nContinue installation?"},
    {IDS_CONFIRM_UNINSTALL, "This will completely uninstall Tessaly 6.\nDo you want to continue?"},
    {IDS_ACCEPT_AGREEMENT, "Please accept the License Agreement"},
    {IDS_FINISH, "&Finish >"},
    {IDS_INSTALLED, "Tessaly 6 has been successfully installed."},
    {IDS_PRESS_FINISH, "Press the Finish button to exit this installation."},
    {IDS_CANCEL_QUESTION, "Do you really want to cancel Tessaly setup?"},
    {IDS_BROWSE_TITLE, "Select the folder where where Tessaly should be installed."},
    {IDS_INVALID_FOLDER,
     "You have entered and invalid folder name. Please correct.\nIf you want to create a new folder, select its "
     "parent folder in the list and click \"Make New Foilder\" button."},
    {IDS_OLD_VERSION_FOLDER,
     "Tessaly ver. 6 can not be installed into the same folder where the old version 4 or 5 is installed. Please "
     "select a different folder."},
    {IDS_PRODUCT_NAME, "Tessaly 6"},
    {IDS_OLDER_VERSION,
     "Tessaly v. %d.%02d.%02d.%02d is already installed on this machine. You are trying to install an older "
     "version %d.%02d.%02d.%02d .\n\nDo you still want to continue?"},
    {IDS_SAME_VERSION,
     "Tessaly ver. %d.%02d.%02d.%02d is already installed on this machine.\n\nWould you like to run this setup "
     "again to select different options or repair the files?"},
    {IDS_DAMAGED_SETUP,
     "This setup files are damaged, installation aborted.\n\nPlease download the product again from %s and "
     "re-try the setup."},
    {IDS_PREVIOUS_COPY,
     "This folder already contains a previous copy of Tessaly 6. To upgrade or re-install that copy, please do "
     "not change the destination folder."},
    {IDS_UNINSTALLED, "Tessaly 6 has been completely uninstalled from this computer."},
    {IDS_YES, "Yes"},
    {IDS_NO, "No"},
    {IDS_GROUP_TOO_SHORT, "Error: Please enter a valid group name, minimum 3 letters"},
    {IDS_GROUP_IS_STARTUP, "Error: Can not install shortcuts into this group, please select a different name."},
    {IDS_INSTALL_INCOMPLETE,
     "Some files of Tessaly 6 could not be installed. Please close all programs and run this setup again."},
    {IDS_RESTART_NEEDED,
     "Tessaly 6 has been installed. Please restart Windows to finish replacing files that were in use."},
    {IDS_ALL_USERS_NEEDS_ADMIN,
     "Installing Tessaly 6 for all users needs administrator rights.\nPlease choose to install for the current user "
     "only, or run this setup again as an administrator."},
    {IDS_UNINSTALL_NEEDS_ADMIN,
     "Tessaly 6 is installed for all users. Uninstalling it needs administrator rights.\nPlease run the uninstaller "
     "again as an administrator."},
    {IDS_FOLDER_NOT_SPELLABLE,
     "Setup cannot run from this folder: its name holds characters that Windows' language for non-Unicode programs "
     "cannot show, so setup cannot find its own files.\n\nPlease start setup from the downloaded package again, or "
     "copy the setup files to a folder with a plain name, such as C:\\TessalySetup, and start setup.exe there."},
    {IDS_NOT_ENOUGH_SPACE,
     "There is not enough free space on the drive of this folder to install Tessaly 6.\n\nSpace needed: %s\nSpace "
     "free: %s\n\nPlease free some space on the drive, or select a different folder."},
    {IDS_FOLDER_NOT_WRITABLE,
     "Setup cannot write to the folder %s, so Tessaly 6 cannot be installed there.\n\nPlease select a different "
     "folder."},
    {IDS_HELP_LINK, "Tessaly 6 Help"},
    {IDS_README_LINK, "Read about Tessaly 6"},
    {IDS_UNINSTALL_LINK, "Uninstall Tessaly 6"},
    {AFX_IDS_APP_TITLE, "Tessaly Setup"},
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<WORD>*>(names)->push_back(LOWORD(name));
  return TRUE;
}

TEST_P(ResourceTest, StringTableHoldsEachTextExactly) {
  for (const ExpectedString& s : kStrings) {
    SCOPED_TRACE(testing::Message() << "string " << s.id);
    char text[1024] = "";
    const int length = LoadStringA(Module(), s.id, text, sizeof text);
    EXPECT_EQ(static_cast<int>(std::strlen(s.text)), length);
    EXPECT_STREQ(s.text, text);
  }
}

TEST_P(ResourceTest, StringTableHoldsNoOtherTexts) {
  // A string block holds 16 counted UTF-16 strings; block n starts at id (n - 1) * 16.
  std::vector<WORD> blocks;
  EnumResourceNamesA(Module(), RT_STRING, CollectName, reinterpret_cast<LONG_PTR>(&blocks));
  std::set<UINT> present;
  for (WORD block : blocks) {
    const std::vector<BYTE> bytes = ResourceBytes(RT_STRING, MAKEINTRESOURCEA(block));
    ResourceCursor in(bytes.data(), bytes.size());
    for (UINT i = 0; i < 16; ++i) {
      const WORD length = in.Read<WORD>();
      in.Skip(length * sizeof(WCHAR));
      if (length > 0) present.insert((block - 1u) * 16 + i);
    }
    EXPECT_TRUE(in.Ok()) << "block " << block;
  }
  std::set<UINT> expected;
  for (const ExpectedString& s : kStrings) expected.insert(s.id);
  EXPECT_EQ(expected, present);
}

// --------------------------------------------------- picture and icon

TEST_P(ResourceTest, SidePictureIs120By260With256Colours) {
  const std::vector<BYTE> bytes = ResourceBytes(RT_BITMAP, MAKEINTRESOURCEA(IDB_SIDE_PICTURE));
  ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER info;
  std::memcpy(&info, bytes.data(), sizeof info);
  EXPECT_EQ(sizeof(BITMAPINFOHEADER), info.biSize);
  EXPECT_EQ(120, info.biWidth);
  EXPECT_EQ(260, info.biHeight);
  EXPECT_EQ(8, info.biBitCount);
  EXPECT_EQ(static_cast<DWORD>(BI_RGB), info.biCompression);
  EXPECT_TRUE(info.biClrUsed == 0 || info.biClrUsed == 256) << info.biClrUsed;
  EXPECT_EQ(sizeof info + 256 * sizeof(RGBQUAD) + 120 * 260, bytes.size());

  // And Windows reads it as such.
  HANDLE image = LoadImageA(Module(), MAKEINTRESOURCEA(IDB_SIDE_PICTURE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  ASSERT_NE(nullptr, image);
  DIBSECTION dib = {};
  EXPECT_EQ(static_cast<int>(sizeof dib), GetObjectA(image, sizeof dib, &dib));
  EXPECT_EQ(120, dib.dsBm.bmWidth);
  EXPECT_EQ(260, dib.dsBm.bmHeight);
  EXPECT_EQ(8, dib.dsBm.bmBitsPixel);
  DeleteObject(image);
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_P(ResourceTest, IconHas16And32PixelImages) {
  const std::vector<BYTE> group = ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEA(IDI_SETUP));
  ResourceCursor in(group.data(), group.size());
  EXPECT_EQ(0, in.Read<WORD>());
  EXPECT_EQ(1, in.Read<WORD>());  // icons, not cursors
  const WORD count = in.Read<WORD>();
  std::set<int> sizes;
  for (WORD i = 0; i < count && in.Ok(); ++i) {
    const IconGroupEntry entry = in.Read<IconGroupEntry>();
    SCOPED_TRACE(testing::Message() << "icon image " << entry.id);
    sizes.insert(entry.width);
    EXPECT_EQ(entry.width, entry.height);
    std::vector<BYTE> image = ResourceBytes(RT_ICON, MAKEINTRESOURCEA(entry.id));
    ASSERT_EQ(entry.bytes, image.size());
    HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                          entry.width, entry.height, 0);
    EXPECT_NE(nullptr, icon);
    if (icon) DestroyIcon(icon);
  }
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ((std::set<int>{16, 32}), sizes);
}

// -------------------------------------------------------------- manifest

// The attributes of the first element named tag at or after from.
std::string ElementAt(const std::string& xml, const std::string& tag, size_t from = 0) {
  const size_t start = xml.find("<" + tag, from);
  if (start == std::string::npos) return "";
  const size_t end = xml.find('>', start);
  return xml.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t start = element.find(key);
  if (start == std::string::npos) return "(missing)";
  const size_t value = start + key.size();
  return element.substr(value, element.find('"', value) - value);
}

TEST_P(ResourceTest, ManifestNamesTheAssemblyAndCommonControls) {
  const std::vector<BYTE> bytes = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(bytes.empty());
  const std::string xml(bytes.begin(), bytes.end());

  const std::string self = ElementAt(xml, "assemblyIdentity");
  EXPECT_EQ("Corvantis.Software.TslUnInst", Attribute(self, "name"));
  EXPECT_EQ("5.0.0.0", Attribute(self, "version"));
  EXPECT_EQ(GetParam().manifestArch, Attribute(self, "processorArchitecture"));
  EXPECT_EQ("win32", Attribute(self, "type"));

  const size_t dependency = xml.find("<dependentAssembly");
  ASSERT_NE(std::string::npos, dependency);
  const std::string controls = ElementAt(xml, "assemblyIdentity", dependency);
  EXPECT_EQ("Microsoft.Windows.Common-Controls", Attribute(controls, "name"));
  EXPECT_EQ("6.0.0.0", Attribute(controls, "version"));
  EXPECT_EQ("6595b64144ccf1df", Attribute(controls, "publicKeyToken"));
  EXPECT_EQ(GetParam().manifestArch, Attribute(controls, "processorArchitecture"));
}

// The manifest read by Windows' own XML parser, so that a name in the wrong
// namespace or a document that is not well formed fails as it would for the
// loader. Element paths are XPath with the prefixes "a" (asm.v1), "v3"
// (asm.v3) and "c" (compatibility.v1).
const CLSID kDomDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
const IID kIXmlDomDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// A BSTR owned for one call.
class CBstr {
 public:
  explicit CBstr(const wchar_t* text) : m_bstr(SysAllocString(text)) {}
  ~CBstr() { SysFreeString(m_bstr); }
  CBstr(const CBstr&) = delete;
  CBstr& operator=(const CBstr&) = delete;
  operator BSTR() const { return m_bstr; }  // NOLINT: passed to COM as is

 private:
  BSTR m_bstr;
};

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class CManifestDocument {
 public:
  // True when the text is well formed.
  bool Load(const std::string& xml) {
    if (FAILED(CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kIXmlDomDocument2,
                                m_document.ReceiveVoid())))
      return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    m_document->put_async(VARIANT_FALSE);
    if (FAILED(m_document->loadXML(CBstr(Widen(xml).c_str()), &loaded)) || loaded != VARIANT_TRUE) return false;
    return SetProperty(L"SelectionLanguage", L"XPath") &&
           SetProperty(L"SelectionNamespaces",
                       L"xmlns:a='urn:schemas-microsoft-com:asm.v1' xmlns:v3='urn:schemas-microsoft-com:asm.v3' "
                       L"xmlns:c='urn:schemas-microsoft-com:compatibility.v1' "
                       L"xmlns:w5='http://schemas.microsoft.com/SMI/2005/WindowsSettings' "
                       L"xmlns:w16='http://schemas.microsoft.com/SMI/2016/WindowsSettings'");
  }

  // The text of the one element at the path; "(missing)" when there is none.
  std::string Text(const wchar_t* path) const {
    ComPtr<IXMLDOMNode> node;
    if (m_document->selectSingleNode(CBstr(path), reinterpret_cast<IXMLDOMNode**>(node.ReceiveVoid())) != S_OK)
      return "(missing)";
    BSTR text = nullptr;
    if (node->get_text(&text) != S_OK || text == nullptr) return "(missing)";
    const std::wstring wide(text, SysStringLen(text));
    SysFreeString(text);
    return std::string(wide.begin(), wide.end());
  }

  // The attribute of the one element at the path; "(missing)" when there
  // is no such element or attribute.
  std::string Attribute(const wchar_t* path, const wchar_t* name) const {
    ComPtr<IXMLDOMNode> node;
    if (m_document->selectSingleNode(CBstr(path), reinterpret_cast<IXMLDOMNode**>(node.ReceiveVoid())) != S_OK)
      return "(missing)";
    ComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IID_IXMLDOMElement, element.ReceiveVoid()))) return "(missing)";
    VARIANT value;
    VariantInit(&value);
    if (element->getAttribute(CBstr(name), &value) != S_OK || value.vt != VT_BSTR) {
      VariantClear(&value);
      return "(missing)";
    }
    const std::wstring wide(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return std::string(wide.begin(), wide.end());
  }

  // The values of one attribute over every element at the path.
  std::set<std::string> Attributes(const wchar_t* path, const wchar_t* name) const {
    std::set<std::string> values;
    ComPtr<IXMLDOMNodeList> nodes;
    if (FAILED(m_document->selectNodes(CBstr(path), reinterpret_cast<IXMLDOMNodeList**>(nodes.ReceiveVoid()))))
      return values;
    long count = 0;
    nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
      ComPtr<IXMLDOMNode> node;
      if (nodes->get_item(i, reinterpret_cast<IXMLDOMNode**>(node.ReceiveVoid())) != S_OK) continue;
      ComPtr<IXMLDOMElement> element;
      if (FAILED(node->QueryInterface(IID_IXMLDOMElement, element.ReceiveVoid()))) continue;
      VARIANT value;
      VariantInit(&value);
      if (element->getAttribute(CBstr(name), &value) == S_OK && value.vt == VT_BSTR) {
        const std::wstring wide(value.bstrVal, SysStringLen(value.bstrVal));
        values.insert(std::string(wide.begin(), wide.end()));
      }
      VariantClear(&value);
    }
    return values;
  }

 private:
  bool SetProperty(const wchar_t* name, const wchar_t* text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    const HRESULT result = m_document->setProperty(CBstr(name), value);
    VariantClear(&value);
    return SUCCEEDED(result);
  }

  ComPtr<IXMLDOMDocument2> m_document;
};

// COM for the length of one test.
class CComScope {
 public:
  CComScope() : m_result(CoInitialize(nullptr)) {}
  ~CComScope() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  CComScope(const CComScope&) = delete;
  CComScope& operator=(const CComScope&) = delete;

 private:
  HRESULT m_result;
};

// The highest level the user has, so that Windows neither guesses by the
// name "setup" nor virtualises writes, and every version from Vista on
// declared, so that no older version's shims apply.
TEST_P(ResourceTest, ManifestAsksForTheHighestAvailableLevelAndNamesTheSupportedWindows) {
  const std::vector<BYTE> bytes = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(bytes.empty());
  const CComScope com;
  CManifestDocument manifest;
  ASSERT_TRUE(manifest.Load(std::string(bytes.begin(), bytes.end()))) << "not well formed";

  EXPECT_EQ("Corvantis.Software.TslUnInst", manifest.Attribute(L"/a:assembly/a:assemblyIdentity", L"name"));
  EXPECT_EQ("5.0.0.0", manifest.Attribute(L"/a:assembly/a:assemblyIdentity", L"version"));
  EXPECT_EQ(GetParam().manifestArch, manifest.Attribute(L"/a:assembly/a:assemblyIdentity", L"processorArchitecture"));
  const wchar_t* const controls = L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity";
  EXPECT_EQ("Microsoft.Windows.Common-Controls", manifest.Attribute(controls, L"name"));
  EXPECT_EQ("6.0.0.0", manifest.Attribute(controls, L"version"));

  const wchar_t* const level =
      L"/a:assembly/v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel";
  EXPECT_EQ("highestAvailable", manifest.Attribute(level, L"level"));
  EXPECT_EQ("false", manifest.Attribute(level, L"uiAccess"));

  const std::set<std::string> vistaToEleven = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
  };
  EXPECT_EQ(vistaToEleven, manifest.Attributes(L"/a:assembly/c:compatibility/c:application/c:supportedOS", L"Id"));
}

// System DPI awareness in both of its forms: Windows 10 and later read the
// second, older Windows the first; without it the wizard is stretched as a bitmap.
TEST_P(ResourceTest, ManifestDeclaresSystemDpiAwareness) {
  const std::vector<BYTE> bytes = ResourceBytes(RT_MANIFEST, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(bytes.empty());
  const CComScope com;
  CManifestDocument manifest;
  ASSERT_TRUE(manifest.Load(std::string(bytes.begin(), bytes.end()))) << "not well formed";
  EXPECT_EQ("true", manifest.Text(L"/a:assembly/v3:application/v3:windowsSettings/w5:dpiAware"));
  EXPECT_EQ("system", manifest.Text(L"/a:assembly/v3:application/v3:windowsSettings/w16:dpiAwareness"));
}

// --------------------------------------------------------------- version

TEST_P(ResourceTest, VersionRecordDescribesTheSetupProgram) {
  const std::string& path = GetParam().path;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_NE(0u, size);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
  EXPECT_EQ(MAKELONG(0, 6), fixed->dwFileVersionMS);
  EXPECT_EQ(0u, fixed->dwFileVersionLS);
  EXPECT_EQ(MAKELONG(0, 6), fixed->dwProductVersionMS);
  EXPECT_EQ(0u, fixed->dwProductVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
  EXPECT_EQ(0u, fixed->dwFileFlags & fixed->dwFileFlagsMask);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(0x0409, translation[0]);

  const struct {
    const char* key;
    const char* value;
  } kValues[] = {
      {"CompanyName", "Corvantis Technology LLC"},
      {"ProductName", "Tessaly 6"},
      {"FileDescription", "Tessaly 6 Setup"},
      {"FileVersion", "6.0.0.0"},
      {"ProductVersion", "6.0.0.0"},
      {"OriginalFilename", "setup.exe"},
  };
  char block[64];
  wsprintfA(block, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  for (const auto& v : kValues) {
    SCOPED_TRACE(v.key);
    char* value = nullptr;
    const std::string query = std::string(block) + v.key;
    ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_STREQ(v.value, value);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ResourceTest, testing::ValuesIn(Builds()),
                         [](const testing::TestParamInfo<BuildUnderTest>& info) { return info.param.name; });

}  // namespace
