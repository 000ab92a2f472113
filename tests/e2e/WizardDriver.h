#pragma once
// Drives setup's wizard from another process as a person would: finds the
// frame, tells which page it shows, reads captions, texts and buttons,
// types into boxes, ticks check boxes, clicks buttons, and answers the
// message boxes and the folder browser that the wizard opens.
#include <windows.h>

#include <ostream>

#include "framework/String.h"
#include "tests/e2e/TestProcess.h"

enum class WizardPage { None, Welcome, Agreement, Folder, Group, Ready };
const char* DescribeWizardPage(WizardPage page);
inline std::ostream& operator<<(std::ostream& out, WizardPage page) { return out << DescribeWizardPage(page); }

// A control as a person sees it. Text keeps the "&" of its access key.
struct ControlState {
  bool m_bExists = false;
  bool m_bVisible = false;
  bool m_bEnabled = false;
  CString m_strText;
};
std::ostream& operator<<(std::ostream& out, const ControlState& state);

// The frame's ids: Back, Next (later Finish), Cancel and the side picture.
constexpr int kBackButton = 3;
constexpr int kNextButton = IDOK;
constexpr int kCancelButton = IDCANCEL;
constexpr int kSidePicture = 1002;

class CWizardDriver {
 public:
  explicit CWizardDriver(const CTestProcess& process) : m_process(process) {}

  // Waits for the frame to show a page; false when it did not in time.
  bool WaitForFrame(DWORD timeoutMs);
  HWND GetFrame() const { return m_frame; }

  // The page shown now: the visible child dialog of the frame.
  HWND GetPageWindow() const;
  WizardPage GetPage() const;
  // Waits until the page is shown, no message box is open and the frame
  // has finished handling the click that led there.
  bool WaitForPage(WizardPage page, DWORD timeoutMs) const;
  bool WaitUntilIdle() const;

  CString GetCaption() const;
  ControlState GetFrameControl(int id) const;
  ControlState GetPageControl(int id) const;
  bool IsPageControlChecked(int id) const;
  // The window that has the keyboard focus in the setup's thread.
  int GetFocusId() const;

  // Types a text into a box of the page (the box's text is replaced).
  bool SetPageText(int id, const CString& text) const;
  // Clicks a check box or radio button of the page until it shows `checked`.
  bool SetPageCheck(int id, bool checked, DWORD timeoutMs) const;
  // Clicks a button; the click is posted, so that whatever it opens does
  // not hold up the driver.
  bool ClickFrameButton(int id) const;
  bool ClickPageButton(int id) const;

  // A message box of the process over the wizard (not the frame nor the
  // folder browser); null when none came in time.
  HWND WaitForMessageBox(DWORD timeoutMs) const;
  // True when no message box is open.
  bool IsMessageBoxOpen() const;

  // The folder browser that Browse opens; null when none came in time.
  HWND WaitForFolderBrowser(DWORD timeoutMs) const;

 private:
  HWND FindFrame() const;
  HWND FindTopLevel(bool (*accept)(HWND)) const;

  const CTestProcess& m_process;
  HWND m_frame = nullptr;
};

// The folder name that the browser's box shows: the selected folder's.
CString GetFolderBrowserName(HWND browser);
// Selects `folder` in the folder browser and presses OK; false when the
// browser did not take it or did not close in time.
bool ChooseFolder(HWND browser, const CString& folder, DWORD timeoutMs);
// Closes the browser with Cancel.
bool CancelFolderBrowser(HWND browser, DWORD timeoutMs);
