// The entry of a GUI program built on CWinApp. Test programs have their own
// main and never pull this object file out of the library.
#include <windows.h>

#include "framework/ResourceLanguage.h"
#include "framework/WinApp.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  AfxInstallSystemCodePage();
  AfxChooseResourceLanguage();
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  app->m_hInstance = instance;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
