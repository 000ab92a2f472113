// A stand-in for the screen-capture application "TslyCap6.exe": one main
// window whose title begins with "Tessaly", ended by WM_CLOSE. Like the
// application it joins the list of running instances while it runs. Setup
// runs and tests start it in several versions to stand for a running or an
// installed copy of the application.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/InstanceManager.h"
#include "demo/StandInOptions.h"
#include "demo/StandInRecord.h"
#include "framework/Handles.h"

namespace {

const char g_szWindowClass[] = "TessalyStandInMainWnd";

// The application's list, joined during static initialisation as the
// application does; left again at the normal end.
COXInstanceManager g_instanceManager("Corvantis.Tessaly-Pro.v4");

StandInOptions g_options;

// The test's record region, mapped before the window exists.
UniqueHandle g_recordMapping;
UniqueMappedView g_recordView;

void MapRecord(const std::string& name) {
  if (name.empty()) return;
  g_recordMapping.Reset(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str()));
  if (g_recordMapping) g_recordView.Reset(MapViewOfFile(g_recordMapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
}

// One line per message: its number, wParam and lParam.
void RecordMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* region = static_cast<StandInRecordRegion*>(g_recordView.Get());
  if (region == nullptr) return;
  char line[80];
  const int length = std::snprintf(line, sizeof line, "%u %llu %lld\n", message,
                                   static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
  const std::int32_t used = region->m_nLength;
  if (length <= 0 || used + length > static_cast<std::int32_t>(sizeof region->m_text)) return;
  CopyMemory(region->m_text + used, line, length);
  // Published after the bytes, so that a reader never sees a part line.
  InterlockedExchange(reinterpret_cast<volatile LONG*>(&region->m_nLength), used + length);
}

LRESULT CALLBACK MainWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INSTANCE_ADDED:
    case WM_INSTANCE_REMOVED:
      RecordMessage(message, wParam, lParam);
      return 0;
    case WM_CLOSE:
      RecordMessage(message, wParam, lParam);
      if (!g_options.m_bIgnoreClose) DestroyWindow(wnd);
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
  DWORD exStyle = 0;
  HWND owner = nullptr;
  if (options.m_window == StandInWindow::Tool) exStyle = WS_EX_TOOLWINDOW;
  if (options.m_window == StandInWindow::Owned) {
    owner = CreateWindowExA(0, g_szWindowClass, "Owner", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100,
                            nullptr, nullptr, instance, nullptr);
    if (owner == nullptr) return nullptr;
  }
  return CreateWindowExA(exStyle, g_szWindowClass, options.m_strTitle.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                         CW_USEDEFAULT, 400, 240, owner, nullptr, instance, nullptr);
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
  g_options = ParseStandInOptions(__argc, __argv);
  MapRecord(g_options.m_strRecordRegion);
  if (!RegisterMainWndClass(instance)) return 1;
  HWND wnd = CreateMainWnd(instance, g_options);
  if (wnd == nullptr) return 1;
  ShowWindow(wnd, showCommand);
  UpdateWindow(wnd);
  return RunMessageLoop();
}
