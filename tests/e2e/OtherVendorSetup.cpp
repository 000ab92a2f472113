// Another vendor's "setup.exe": a program of another product that may be
// given the id of a Tessaly process that is gone. It shows one window titled
// like the application's main window, so that a close request would reach
// it, and ends on WM_CLOSE; it stays running as long as nobody closes or
// ends it.
#include <windows.h>

namespace {

LRESULT CALLBACK WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(wnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.lpszClassName = "OtherVendorSetupWindow";
  if (!RegisterClassA(&wc)) return 2;
  HWND wnd = CreateWindowExA(0, wc.lpszClassName, "Tessaly look-alike setup", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             200, 100, nullptr, nullptr, instance, nullptr);
  if (wnd == nullptr) return 3;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 1;  // closed: 0 is what a termination by setup leaves
}
