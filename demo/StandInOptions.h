#pragma once
// What the stand-in was asked to do on its command line. Each option is one
// entry of the table in StandInOptions.cpp; unknown arguments are ignored,
// as the real application ignores what it does not know.
#include <string>

enum class StandInWindow {
  Main,   // a main window as the application has one
  Tool,   // a tool window: not taken for the main window
  Owned,  // a window owned by a hidden one: not taken either
};

struct StandInOptions {
  std::string m_strTitle = "Tessaly 6 (stand-in)";
  StandInWindow m_window = StandInWindow::Main;
  bool m_bIgnoreClose = false;  // stays open on WM_CLOSE
  std::string m_strRecordRegion;  // shared memory (demo/StandInRecord.h) for the list's messages and close requests
};

StandInOptions ParseStandInOptions(int argc, const char* const* argv);
