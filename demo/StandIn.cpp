// A stand-in for the screen-capture application "TslyCap6.exe": one main
// window whose title begins with "Tessaly", ended by WM_CLOSE. Setup runs
// and tests start it in several versions to stand for a running or an
// installed copy of the application.
#include <windows.h>

#include "demo/StandInOptions.h"

namespace {

const char g_szWindowClass[] = "TessalyStandInMainWnd";

LRESULT CALLBACK MainWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(wnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(wnd, message, wParam, lParam);
  }
}

bool RegisterMainWndClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = g_szWindowClass;
  return RegisterClassA(&wc) != 0;
}

HWND CreateMainWnd(HINSTANCE instance, const StandInOptions& options) {
  return CreateWindowExA(0, g_szWindowClass, options.m_strTitle.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                         CW_USEDEFAULT, 400, 240, nullptr, nullptr, instance, nullptr);
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  const StandInOptions options = ParseStandInOptions(__argc, __argv);
  if (!RegisterMainWndClass(instance)) return 1;
  HWND wnd = CreateMainWnd(instance, options);
  if (wnd == nullptr) return 1;
  ShowWindow(wnd, showCommand);
  UpdateWindow(wnd);
  return RunMessageLoop();
}
