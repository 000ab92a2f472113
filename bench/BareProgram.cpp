// The least a Windows program with a window can do: show a message box.
// What the start of the setup wizard is measured against.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "Tessaly", "Tessaly Setup", MB_OK);
  return 0;
}
