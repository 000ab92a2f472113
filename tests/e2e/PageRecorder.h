#pragma once
// Web pages that a program opens, recorded instead of shown: for the life
// of the object every "open" of an http address (ShellExecute) starts
// page_recorder.exe, which writes the address into a record file, and no
// browser ever starts. The shell's old settings are put back afterwards.
#include <windows.h>

#include <vector>

#include "framework/String.h"

class CPageRecorder {
 public:
  // `recordFile` is made afresh (empty) by the first page opened.
  explicit CPageRecorder(const CString& recordFile);
  ~CPageRecorder();
  CPageRecorder(const CPageRecorder&) = delete;
  CPageRecorder& operator=(const CPageRecorder&) = delete;

  // The shell now sends http addresses to the recorder.
  bool IsActive() const { return m_bActive; }

  // The addresses recorded so far, in the order they were opened.
  std::vector<CString> GetPages() const;
  // Waits until at least `count` addresses are recorded (the recorder runs
  // apart from the program that opened the page); false when they did not
  // come in time.
  bool WaitForPages(size_t count, DWORD timeoutMs) const;
  // Waits until no recorder runs. A program opens a page by starting a
  // recorder before it ends, so once it has ended and this returned true,
  // the record is final and a page missing from it was never opened.
  bool WaitUntilSettled(DWORD timeoutMs) const;

 private:
  struct SavedValue {
    CString m_strKey;
    bool m_bPresent = false;
    DWORD m_nType = REG_SZ;
    std::vector<BYTE> m_data;
  };
  bool Redirect(const CString& key, const CString& value);

  CString m_strRecordFile;
  std::vector<SavedValue> m_saved;
  bool m_bActive = false;
};

// Where the build put page_recorder.exe.
CString GetPageRecorderPath();
