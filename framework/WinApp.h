#pragma once
// Program start-up: static initialisation constructs the one application
// object; WinMain then runs InitInstance and, when it returns TRUE, a message
// loop that ends at once unless a main window exists; then ExitInstance.
#include <windows.h>

#include "framework/CmdTarget.h"

class CWnd;

constexpr UINT ID_HELP = 57670;

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  virtual int Run();
  virtual int ExitInstance();
  const AFX_MSGMAP* GetMessageMap() const override;

  void OnHelp();  // there is no help file: nothing to show

  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

// The runtime's split of the command line.
int AfxArgc();
char** AfxArgv();

// Makes the string class follow the system code page's double-byte characters.
void AfxInstallSystemCodePage();
