#include "framework/WinApp.h"

#include <stdlib.h>

#include "framework/Mbcs.h"

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hResource = nullptr;

bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }
}  // namespace

CWinApp::CWinApp() { g_pApp = this; }

CWinApp::~CWinApp() {
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return FALSE; }

int CWinApp::Run() {
  // Without a main window there is nothing to wait for.
  if (m_pMainWnd == nullptr) PostQuitMessage(0);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

const AFX_MSGMAP* CWinApp::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {OnCommandEntry(ID_HELP, &CWinApp::OnHelp), {0, nullptr}};
  static const AFX_MSGMAP map = {CCmdTarget::GetMessageMap(), entries};
  return &map;
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return g_pApp; }
HINSTANCE AfxGetInstanceHandle() { return g_pApp ? g_pApp->m_hInstance : GetModuleHandleA(nullptr); }
HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : GetModuleHandleA(nullptr); }
void AfxSetResourceHandle(HINSTANCE instance) { g_hResource = instance; }

int AfxArgc() { return __argc; }
char** AfxArgv() { return __argv; }

void AfxInstallSystemCodePage() { SetLeadByteTest(SystemLeadByte); }
