/*
 * Checks how a form dialog's members and its controls are copied to each other: members to
 * controls on opening, controls to members on OK, and both ways through UpdateData. The tests hook
 * m_onInit, which runs inside DoModal once the controls are filled; there they read or change
 * controls and post the button click that ends the dialog. Results are copied into locals, because
 * the controls are gone when DoModal returns. Further tests drive the dialog from a second thread,
 * make the exchange fail, and use the control objects bound to the dialog.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "TestDialogs.h"
#include "TestWindows.h"

namespace {
// Repeats the alphabet, so 28 gives a to z followed by "ab". Text cut short or moved by a few
// characters then compares unequal, which a run of one letter would not show.
std::string TextOfLength(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// A third-state box counts as not checked here; the tests that need that state read it with
// IsDlgButtonChecked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string ControlText(HWND dialog, int id) {
  CString text;
  CWnd(::GetDlgItem(dialog, id)).GetWindowText(text);
  return text.Str();
}

// What the controls showed when the dialog opened.
struct Shown {
  std::string name;
  // 99 is no button state, so a value that was never read fails the comparison.
  UINT first = 99;
  UINT second = 99;
  bool choice[3] = {};
  bool other[2] = {};
};

// Runs the dialog to Cancel and returns what its controls held on opening. The hook keeps a
// reference to the local result, so the dialog needs a new m_onInit before it is run again.
Shown RunAndReadControls(CFormDlg& dialog) {
  Shown shown;
  dialog.m_onInit = [&](CFormDlg& d) {
    shown.name = ControlText(d.m_hWnd, IDC_NAME);
    shown.first = IsDlgButtonChecked(d.m_hWnd, IDC_FIRST);
    shown.second = IsDlgButtonChecked(d.m_hWnd, IDC_SECOND);
    const int choices[] = {IDC_CHOICE_A, IDC_CHOICE_B, IDC_CHOICE_C};
    for (int i = 0; i < 3; ++i) shown.choice[i] = Checked(d.m_hWnd, choices[i]);
    shown.other[0] = Checked(d.m_hWnd, IDC_OTHER_A);
    shown.other[1] = Checked(d.m_hWnd, IDC_OTHER_B);
    // Posted, not sent: the click waits in the queue until initialisation is over and the dialog's
    // message loop runs.
    d.PostClick(IDCANCEL);
  };
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  return shown;
}

// BM_SETCHECK changes this one button and does not clear the others in its group, unlike a user's
// click. The caller must therefore set all buttons of the group.
void SetRadio(HWND dialog, int id, bool checked) {
  SendDlgItemMessageA(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
}  // namespace

TEST(DataExchangeTest, MembersReachTheControls) {
  // 40000 characters is beyond 32767, the largest signed 16-bit value, so a length kept in 16 bits
  // would show up here.
  const std::string longName = TextOfLength(40000);
  CFormDlg dialog;
  dialog.m_strName = longName.c_str();
  dialog.m_nFirst = 1;
  dialog.m_nSecond = BST_INDETERMINATE;
  // Radio members hold a zero-based position within their group, so 2 is the third button, C.
  dialog.m_nChoice = 2;
  dialog.m_nOther = 1;
  const Shown shown = RunAndReadControls(dialog);
  EXPECT_EQ(longName, shown.name);
  EXPECT_EQ(static_cast<UINT>(BST_CHECKED), shown.first);
  EXPECT_EQ(static_cast<UINT>(BST_INDETERMINATE), shown.second);
  EXPECT_FALSE(shown.choice[0]);
  EXPECT_FALSE(shown.choice[1]);
  EXPECT_TRUE(shown.choice[2]);  // the label between B and C is no button of the group
  EXPECT_FALSE(shown.other[0]);
  EXPECT_TRUE(shown.other[1]);
  // Cancel leaves the members as they were.
  EXPECT_EQ(longName, dialog.m_strName.Str());
  EXPECT_EQ(2, dialog.m_nChoice);
}

TEST(DataExchangeTest, RadioIndexChecksOnlyItsButtonWithinTheGroup) {
  struct Case {
    int choice;
    bool checked[3];
  };
  const Case cases[] = {
      {-1, {false, false, false}}, {0, {true, false, false}}, {1, {false, true, false}},
      {2, {false, false, true}},   {3, {false, false, false}},  // beyond the group: not the next group's button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    CFormDlg dialog;
    dialog.m_nChoice = c.choice;
    dialog.m_nOther = 0;
    const Shown shown = RunAndReadControls(dialog);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.checked[i], shown.choice[i]) << i;
    // The second group has its own member and must keep its first button checked whatever the
    // first group's index is, including 3, which runs past the end of the first group.
    EXPECT_TRUE(shown.other[0]);
    EXPECT_FALSE(shown.other[1]);
  }
}

TEST(DataExchangeTest, ChangedControlsReachTheMembersOnOk) {
  struct Case {
    size_t nameLength;
    UINT first;
    UINT second;
    // This is a control ID, while expectedChoice is the resulting position in the group: checking
    // IDC_CHOICE_B must give 1.
    int checkedChoice;  // -1: none
    int expectedChoice;
  };
  const Case cases[] = {
      {0, BST_UNCHECKED, BST_CHECKED, -1, -1},
      {1500, BST_CHECKED, BST_INDETERMINATE, IDC_CHOICE_A, 0},
      {40000, BST_CHECKED, BST_UNCHECKED, IDC_CHOICE_B, 1},
      {7, BST_UNCHECKED, BST_UNCHECKED, IDC_CHOICE_C, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameLength);
    const std::string name = TextOfLength(c.nameLength);
    CFormDlg dialog;
    // The members start with other content so that a skipped save is noticed: in the first case
    // the old name must become empty and the choice must go from 1 to -1.
    dialog.m_strName = "what was there before";
    dialog.m_nChoice = 1;  // opens with B checked
    dialog.m_nOther = 1;
    dialog.m_onInit = [&](CFormDlg& d) {
      SetDlgItemTextA(d.m_hWnd, IDC_NAME, name.c_str());
      CheckDlgButton(d.m_hWnd, IDC_FIRST, c.first);
      CheckDlgButton(d.m_hWnd, IDC_SECOND, c.second);
      // Visits all three buttons because B is already checked. For IDC_CHOICE_C it clears A and B
      // and then checks C.
      for (int id : {IDC_CHOICE_A, IDC_CHOICE_B, IDC_CHOICE_C}) SetRadio(d.m_hWnd, id, id == c.checkedChoice);
      d.PostClick(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(name, dialog.m_strName.Str());
    EXPECT_EQ(static_cast<int>(c.first), dialog.m_nFirst);
    EXPECT_EQ(static_cast<int>(c.second), dialog.m_nSecond);
    EXPECT_EQ(c.expectedChoice, dialog.m_nChoice);
    EXPECT_EQ(1, dialog.m_nOther);
  }
}

TEST(DataExchangeTest, WhatAUserTypesAndClicksIsSavedByOk) {
  DialogWatcher watcher;
  bool driven = false;
  // DoModal blocks this thread, so a second one plays the user. Its messages are sent, so each
  // step is finished by the dialog's thread before the next begins, and OK comes last.
  std::thread driver([&] {
    const HWND dialog = watcher.WaitForNewDialog();
    if (dialog == nullptr) return;
    SetDlgItemTextA(dialog, IDC_NAME, "typed by the user");
    SendMessageA(GetDlgItem(dialog, IDC_FIRST), BM_CLICK, 0, 0);
    // A real click also clears the button checked before, which takes m_nChoice from 0 to 2; the
    // next line takes m_nOther from 1 to 0.
    SendMessageA(GetDlgItem(dialog, IDC_CHOICE_C), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog, IDC_OTHER_A), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    driven = true;
  });
  CFormDlg dialog;
  dialog.m_nChoice = 0;
  dialog.m_nOther = 1;
  EXPECT_EQ(IDOK, dialog.DoModal());
  // Joining first makes it sound to read driven, which the other thread writes.
  driver.join();
  EXPECT_TRUE(driven);
  EXPECT_EQ("typed by the user", dialog.m_strName.Str());
  EXPECT_EQ(1, dialog.m_nFirst);
  EXPECT_EQ(2, dialog.m_nChoice);
  EXPECT_EQ(0, dialog.m_nOther);
}

TEST(DataExchangeTest, UpdateDataMovesBothWaysWhileOpen) {
  CFormDlg dialog;
  BOOL saved = FALSE;
  BOOL loaded = FALSE;
  CString savedName;
  std::string shownAfterLoad;
  dialog.m_onInit = [&](CFormDlg& d) {
    SetDlgItemTextA(d.m_hWnd, IDC_NAME, "from the control");
    saved = d.UpdateData(TRUE);
    // Copied at once, because the next line overwrites the member to test the other direction.
    savedName = d.m_strName;
    d.m_strName = "from the member";
    loaded = d.UpdateData(FALSE);
    shownAfterLoad = ControlText(d.m_hWnd, IDC_NAME);
    d.PostClick(IDCANCEL);
  };
  dialog.DoModal();
  EXPECT_TRUE(saved);
  EXPECT_TRUE(loaded);
  EXPECT_EQ("from the control", savedName.Str());
  EXPECT_EQ("from the member", shownAfterLoad);
  EXPECT_FALSE(dialog.UpdateData(TRUE));  // no window any more
}

namespace {
// Exchanges with a control the template lacks, or treats a check box as a radio group.
class CBrokenDlg : public CFormDlg {
 public:
  explicit CBrokenDlg(bool radioOnCheckBox) : m_bRadioOnCheckBox(radioOnCheckBox) {}
  // 7 is neither a check state nor a position in the group, so it shows that a failed exchange
  // left the member alone.
  int m_nValue = 7;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    // The regular fields are exchanged first and succeed; the failure comes after them.
    CFormDlg::DoDataExchange(pDX);
    if (m_bRadioOnCheckBox)
      DDX_Radio(pDX, IDC_FIRST, m_nValue);
    else
      DDX_Check(pDX, 4242, m_nValue);
  }

 private:
  bool m_bRadioOnCheckBox;
};
}  // namespace

TEST(DataExchangeTest, FailedExchangeKeepsOkFromEndingTheDialog) {
  for (bool radioOnCheckBox : {false, true}) {
    SCOPED_TRACE(radioOnCheckBox);
    CBrokenDlg dialog(radioOnCheckBox);
    BOOL result = TRUE;
    dialog.m_onInit = [&](CFormDlg& d) {
      result = d.UpdateData(TRUE);
      d.PostClick(IDOK);  // refused: the exchange fails
      d.PostClick(IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_FALSE(result);
    // OK did reach its handler once, yet the dialog stayed open, and only the Cancel posted after
    // it ended the dialog.
    EXPECT_EQ(1, dialog.m_nOkCalls);
    EXPECT_EQ(7, dialog.m_nValue);
  }
}

TEST(DataExchangeTest, BoundControlsSpeakToTheirControlsWhileTheDialogIsOpen) {
  CFormDlg dialog;
  dialog.m_strName = "0123456789";
  HWND boundEdit = nullptr;
  HWND realEdit = nullptr;
  CWnd* itemForEdit = nullptr;
  int selStart = -1;
  int selEnd = -1;
  UINT firstAfterSetCheck = 99;
  int firstCheck = -1;
  dialog.m_onInit = [&](CFormDlg& d) {
    boundEdit = d.m_wndName.m_hWnd;
    realEdit = ::GetDlgItem(d.m_hWnd, IDC_NAME);
    // Must return the bound member itself and not another wrapper for the same window, hence the
    // comparison of addresses below.
    itemForEdit = d.GetDlgItem(IDC_NAME);
    // The end position is exclusive: 2 to 5 selects "234" of "0123456789".
    d.m_wndName.SetSel(2, 5);
    d.m_wndName.GetSel(selStart, selEnd);
    // Checks both directions: set through the wrapper and read through Windows, then cleared
    // through Windows and read through the wrapper.
    d.m_btnFirst.SetCheck(BST_CHECKED);
    firstAfterSetCheck = IsDlgButtonChecked(d.m_hWnd, IDC_FIRST);
    CheckDlgButton(d.m_hWnd, IDC_FIRST, BST_UNCHECKED);
    firstCheck = d.m_btnFirst.GetCheck();
    d.PostClick(IDCANCEL);
  };
  dialog.DoModal();
  ASSERT_NE(nullptr, realEdit);
  EXPECT_EQ(realEdit, boundEdit);
  EXPECT_EQ(&dialog.m_wndName, itemForEdit);
  EXPECT_EQ(2, selStart);
  EXPECT_EQ(5, selEnd);
  EXPECT_EQ(static_cast<UINT>(BST_CHECKED), firstAfterSetCheck);
  EXPECT_EQ(BST_UNCHECKED, firstCheck);
  // The controls are gone with the dialog; the wrappers hold no stale handles.
  EXPECT_EQ(nullptr, dialog.m_wndName.m_hWnd);
  EXPECT_EQ(nullptr, dialog.m_btnFirst.m_hWnd);
}
