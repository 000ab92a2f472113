// answer_box TITLE BUTTON-ID SECONDS: waits for a shown dialog box with that
// title, prints its text, and presses the button with that id as a user's
// click would. Exit status 0 when pressed, 1 when no such box showed in
// time, 2 when the box lacks the button, 3 on a wrong command line.
// Plain Win32 (no test library) so that it builds with the i686 release toolchain.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/WindowText.h"

namespace {

struct Search {
  const char* m_title;
  HWND m_box;
};

BOOL CALLBACK MatchBox(HWND wnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (IsWindowVisible(wnd) && WindowClassOf(wnd) == "#32770" && WindowTextOf(wnd) == search->m_title) {
    search->m_box = wnd;
    return FALSE;
  }
  return TRUE;
}

// The message: the box's static texts that are not icons, in order.
std::string ReadMessage(HWND box) {
  std::string message;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (WindowClassOf(child) != "Static" || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
    if (!message.empty()) message += "\n";
    message += WindowTextOf(child);
  }
  return message;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: answer_box TITLE BUTTON-ID SECONDS\n");
    return 3;
  }
  const int buttonId = std::atoi(argv[2]);
  const DWORD limit = static_cast<DWORD>(std::atoi(argv[3])) * 1000;
  const DWORD start = GetTickCount();
  Search search{argv[1], nullptr};
  while (EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search)), search.m_box == nullptr) {
    if (GetTickCount() - start > limit) {
      std::printf("no box \"%s\" within %s s\n", argv[1], argv[3]);
      return 1;
    }
    Sleep(200);  // polling a window list that has no change notification
  }
  // A box's text is set before it shows; its buttons too.
  std::printf("%s\n", ReadMessage(search.m_box).c_str());
  HWND button = GetDlgItem(search.m_box, buttonId);
  if (button == nullptr) return 2;
  PostMessageA(search.m_box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}
